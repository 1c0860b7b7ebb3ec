// Running one kestravon-remote command against a browser: the synchronous requests
// (a conversation each: connect, request, disconnect), the own service that hears
// results and events, and the exit codes.
#pragma once

#include "remote_options.h"

namespace kv::remote {

enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,  // the verb or the load failed
  kExitUsage = 2,
  kExitNoBrowser = 3,  // nobody serves the service
  kExitTimeout = 4,
};

int Remote_Run(const Options& options);

}  // namespace kv::remote

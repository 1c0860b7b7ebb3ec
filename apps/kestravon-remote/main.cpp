// kestravon-remote: drives a running browser from the command line or a script,
// one subcommand per verb of its automation interface. See Remote_Usage.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "remote_options.h"
#include "remote_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string cwd = kv::platform::CurrentDirectory().value_or("/");
  kv::remote::Parsed parsed = kv::remote::Remote_Parse(arguments, cwd);
  if (parsed.help) {
    std::fputs(kv::remote::Remote_Usage(), stdout);
    return kv::remote::kExitOk;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "kestravon-remote: %s\n%s", parsed.error.c_str(),
                 kv::remote::Remote_Usage());
    return kv::remote::kExitUsage;
  }
  return kv::remote::Remote_Run(*parsed.options);
}

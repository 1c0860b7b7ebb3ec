// Delivering a local file into a load's stream stack: what the "file" protocol and
// the disk cache share once they know which file answers the URL and how it is
// typed. Only a regular file is opened (a FIFO or device would hold up the program
// for ever); it goes to the stream one block per thread step, with progress, so a
// large file does not hold up the window either; the stream's refusal of more data
// ends the delivery, and a stopped load aborts the stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "access/protocol.h"
#include "access/stream.h"
#include "platform/local_file.h"

namespace kv {

// The frame data of a protocol that delivers a local file (it replaces the LoadData
// the protocol was pushed with).
struct LocalDelivery : LoadData {
  using LoadData::LoadData;
  std::unique_ptr<platform::LocalFile> file;
  StreamPtr stream;
  std::int64_t delivered = 0;
};

// What a protocol does first: finds the file for the request and types the request,
// then returns LocalDelivery_Open, or LocalDelivery_Finish with a result.
using LocalDeliveryStart = int (*)(BrowserWindow* window, LocalDelivery& d);

// The state function of such a protocol (pushed with a LoadData): `start` on the
// first step, then the delivery's own steps.
int LocalDelivery_Run(BrowserWindow* window, int state, FrameDataPtr& data,
                      LocalDeliveryStart start);

// Opens `path` for the request, whose type is set already: the request records the
// file as its local file and, when it knows no length, takes the file's size; the
// stream stack is built and shows its progress. A file that cannot be opened is
// reported as not found with the request's URL. The state to continue in, or
// STATE_DONE with the result written.
int LocalDelivery_Open(BrowserWindow* window, LocalDelivery& d, const std::string& path);

// Ends the frame with `result`, closing the file.
int LocalDelivery_Finish(LocalDelivery& d, int result);

}  // namespace kv

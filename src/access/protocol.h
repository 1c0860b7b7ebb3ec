// The access protocols: which client fetches a URL. A load finds its protocol by
// the scheme of the address it fetches ("http" for every address that goes
// through the proxy); the disk cache, when it holds a copy of the address, comes
// first.
//
// The table holds, searched in this order, "http", "ftp", "file", "gopher",
// "rlogin" and "tn3270"; "telnet", "news" and "mailto" have no protocol. The
// clients of "http", "ftp" and "gopher" come with their own subsystems and plug in
// with Protocol_SetClient; until one does, its scheme has no protocol either. An
// automation client may add and remove protocols of its own.
#pragma once

#include <functional>
#include <string>

#include "core/async.h"

namespace kv {

struct LoadRequest;

// Frame data of every load step: the request and where its result goes.
struct LoadData : FrameData {
  LoadData(LoadRequest* request, int* result) : request(request), result(result) {}
  LoadRequest* request;
  int* result;
};

// A protocol that loads at once: the result.
using LoadRoutine = int (*)(BrowserWindow* window, LoadRequest* request);

// Exactly one of `routine` and `state_fn` is set; a state function is pushed with a
// LoadData. Records are not owned by the table.
struct AccessProtocol {
  std::string scheme;
  LoadRoutine routine = nullptr;
  StateFn state_fn = nullptr;
};

// The protocol for the request's current address, or null.
const AccessProtocol* Protocol_Find(const LoadRequest& request);
// Adds a record at the front of the table (it is found before the others).
void Protocol_Add(const AccessProtocol* record);
void Protocol_Remove(const AccessProtocol* record);

enum class BuiltinProtocol { kHttp, kFtp, kGopher };
// The state function of a client that lives in another subsystem; null takes it out.
void Protocol_SetClient(BuiltinProtocol which, StateFn client);

// The disk cache's protocol when it maps the request's address to a stored copy.
using DiskCacheLookup = std::function<const AccessProtocol*(const LoadRequest& request)>;
void Protocol_SetDiskCacheLookup(DiskCacheLookup lookup);

// The built-in table again, without clients or a disk cache (tests).
void Protocol_Reset();

}  // namespace kv

// Shared pieces of the network tests: a fixture that leaves no binding, socket,
// conversation or cached host behind, a message target that records readiness
// messages, and running a state function as a thread of its own.
#pragma once

#include <memory>
#include <vector>

#include "core/async.h"
#include "core/preferences.h"
#include "ipc/ipc.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
#include "support/test_loop.h"

namespace kv::test {

struct Notice {
  unsigned message;
  Socket socket;
  long event;
  int error;
};

class NetTest : public EngineTest {
 protected:
  NetTest() {
    saved_prefs_ = Prefs();
    notices_target = loop.addTarget([this](const platform::Message& m) {
      notices.push_back({m.id, static_cast<Socket>(m.wparam),
                         Net_SelectEvent(static_cast<std::uint32_t>(m.lparam)),
                         Net_SelectError(static_cast<std::uint32_t>(m.lparam))});
    });
  }
  ~NetTest() override {
    Net_Unbind();
    Ipc_DisconnectAll();
    HostCache_Clear();
    Prefs() = saved_prefs_;
  }

  // Runs `fn` as the root frame of a new thread.
  template <typename Request>
  AsyncThread* Start(StateFn fn, std::unique_ptr<Request> request) {
    return Async_CreateThread(fn, std::move(request), nullptr);
  }

  // The notices of one socket, in order; the list is emptied.
  std::vector<long> EventsOf(Socket s) {
    std::vector<long> out;
    std::vector<Notice> rest;
    for (const Notice& n : notices) {
      if (n.socket == s) {
        out.push_back(n.event);
      } else {
        rest.push_back(n);
      }
    }
    notices = rest;
    return out;
  }

  platform::TargetId notices_target = 0;
  std::vector<Notice> notices;

 private:
  Preferences saved_prefs_;
};

}  // namespace kv::test

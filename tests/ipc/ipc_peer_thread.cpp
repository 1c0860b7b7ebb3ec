// Test helpers for conversations; see ipc_peer_thread.h.
#include "ipc/ipc_peer_thread.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "ipc/runtime_dir.h"

namespace kv::test {

ScopedRuntimeDir::ScopedRuntimeDir() {
  char tmpl[] = "/tmp/kv-ipc-test-XXXXXX";
  char* made = ::mkdtemp(tmpl);
  parent_ = made ? made : "/tmp";
  // Other users may pass through (never list) the parent; the runtime directory
  // itself stays private. A test that runs a peer as another user needs this.
  if (made) ::chmod(made, 0711);
  path_ = parent_ + "/run";
  Ipc_SetRuntimeDirectory(path_);
}

ScopedRuntimeDir::~ScopedRuntimeDir() {
  Ipc_SetRuntimeDirectory({});
  std::error_code ignored;
  if (parent_ != "/tmp") std::filesystem::remove_all(parent_, ignored);
}

IpcPeerThread::IpcPeerThread() {
  server_ = std::make_unique<IpcServer>(loop_);
  target_ = loop_.addTarget([this](const platform::Message& m) {
    auto* fn = reinterpret_cast<std::function<void(IpcServer&)>*>(m.lparam);
    (*fn)(*server_);
    delete fn;
  });
  thread_ = std::thread([this] { loop_.run(); });
}

IpcPeerThread::~IpcPeerThread() {
  Run([this](IpcServer& server) {
    server.Unregister();
    loop_.quit(0);
  });
  thread_.join();
  server_.reset();
}

void IpcPeerThread::Post(std::function<void(IpcServer&)> fn) {
  auto* heap = new std::function<void(IpcServer&)>(std::move(fn));
  loop_.post(target_, platform::Message{1, 0, reinterpret_cast<std::intptr_t>(heap)});
}

void IpcPeerThread::Run(std::function<void(IpcServer&)> fn) {
  // The promise is shared: the peer's thread may still be inside set_value() when
  // this thread wakes up and returns.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  Post([&fn, done](IpcServer& server) {
    fn(server);
    done->set_value();
  });
  finished.wait();
}

bool PumpUntil(platform::PollEventLoop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  std::atomic<bool> expired{false};
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  platform::TargetId wake = loop.addTarget([](const platform::Message&) {});
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, limit, [&] { return finished; })) {
      expired = true;
      loop.post(wake, platform::Message{});
    }
  });
  loop.runUntilIdle();
  bool ok = false;
  while (!(ok = done()) && !expired) {
    loop.waitAndDispatch();
    loop.runUntilIdle();
  }
  {
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  loop.removeTarget(wake);
  EXPECT_TRUE(ok) << "gave up waiting after " << limit.count() << " ms";
  return ok;
}

}  // namespace kv::test

// The automation interface under test: the browser's service on the test's own
// loop (in a private runtime directory), windows with a fake document store and a
// frame, a "fake:" protocol whose pages a test scripts, a client that sends verbs
// as a real program would, and programs on threads of their own that write down
// every notification they are sent.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "access/fake_window.h"
#include "access/load_hooks.h"
#include "access/load_request.h"
#include "dde/shell.h"
#include "ipc/ipc.h"
#include "ipc/ipc_peer_thread.h"
#include "support/prefs_guard.h"
#include "support/test_loop.h"

namespace kv::test {

// What a "fake:" address answers.
struct FakePage {
  int result = kLoadHandled;  // the load result
  bool document = true;       // a document is made and shown
  std::optional<std::string> title;
  int report = 0;     // a message pair reported before the end (0: none)
  int steps = 0;      // thread steps before the answer, each with a status
  bool hold = false;  // the load waits (with a status) until ReleaseHeld()
};

// A program registered with the browser: its service runs on a thread of its own.
// Every poke is written down as "TOPIC item", every request as "TOPIC? item";
// requests are answered with the number the test set for their topic (0 when none).
class ProgramPeer {
 public:
  explicit ProgramPeer(std::string name);
  const std::string& name() const { return name_; }
  void AnswerWith(const std::string& topic, IpcReply reply);
  std::vector<std::string> Heard() { return heard_.Items(); }
  void Forget() { heard_.Clear(); }
  std::size_t count() { return heard_.Items().size(); }

 private:
  std::string name_;
  std::mutex mutex_;
  std::map<std::string, IpcReply> answers_;
  std::map<IpcConv, std::string> topics_;  // only touched on the peer's thread
  Mailbox<std::string> heard_;
  IpcPeerThread peer_;  // last: its thread stops before the rest goes
};

// The window system as the tests see it: new windows have a recording frame, the
// top-most window can be named, and what is asked of it is written to the log.
class TestShell : public AutomationShell {
 public:
  explicit TestShell(std::string* log) : log_(log) {}
  BrowserWindow* OpenWindow() override;
  BrowserWindow* ActiveWindow() override;
  void Activate(BrowserWindow* window) override;
  void CloseWindow(BrowserWindow* window) override;
  std::optional<SelectionText> Selection(BrowserWindow* window, bool widen) override;
  void Exit() override { *log_ += "exit "; }

  BrowserWindow* top = nullptr;  // null: the newest window
  std::optional<SelectionText> selection;
  bool can_open = true;

 private:
  std::string* log_;
  std::vector<std::unique_ptr<RecordingFrame>> frames_;
};

class AutomationTest : public EngineTest {
 protected:
  AutomationTest();
  ~AutomationTest() override;

  // Sends a request on `topic` as a client program does (a conversation of its
  // own), serving the browser until the answer is in.
  IpcResult Call(std::string_view topic, std::string_view item);
  // The number a verb answered; nullopt when it failed.
  std::optional<int> Number(std::string_view topic, std::string_view item);
  // Serves the browser until `peer` has heard `n` notifications; returns them.
  std::vector<std::string> AwaitHeard(ProgramPeer& peer, std::size_t n);
  // Serves the browser and steps its threads until nothing is left to do.
  void Settle();
  // Serves the browser until the window's load has ended (it may wait for another
  // program's answer).
  void AwaitLoaded(BrowserWindow* window);
  // The loads of held pages go on.
  void ReleaseHeld();
  // A new window with a frame, as the shell makes them.
  BrowserWindow* NewWindow();
  FakeStore& StoreOf(BrowserWindow* window) {
    return static_cast<FakeStore&>(Window_Documents(window));
  }
  std::string TakeLog() { return std::exchange(log, ""); }

  PrefsGuard prefs;
  ScopedRuntimeDir runtime;
  std::string log;
  TestShell shell{&log};
  std::map<std::string, FakePage>& pages;
  std::vector<std::string> reports;  // "pair:argument" of every report
  std::vector<std::string> fetched;  // what the fake protocol was asked for
};

}  // namespace kv::test

// The automation test fixture; see automation_fixture.h.
#include "dde/automation_fixture.h"

#include <unistd.h>

#include "access/load_request.h"
#include "access/protocol.h"
#include "access/url_record.h"
#include "core/async.h"
#include "core/error.h"
#include "core/status.h"
#include "dde/args.h"
#include "dde/automation.h"
#include "ipc/frame.h"
#include "ipc/runtime_dir.h"

namespace kv::test {

namespace {

// Scripted pages keyed by URL; operator[] inserts a default FakePage for any URL not scripted, so
// FakeFetch never misses a lookup.
std::map<std::string, FakePage> fake_pages;
// Thread ids rather than pointers, so ReleaseHeld can look each up and skip threads destroyed
// meanwhile.
std::vector<int> held_threads;
std::vector<std::string>* fetch_log = nullptr;

// Derives from LoadData, so the frame data swapped in at STATE_INIT still carries the request and
// the result pointer.
struct FetchData : LoadData {
  using LoadData::LoadData;
  int steps_left = 0;
  bool pushed = false;
};

int FakeFetch(BrowserWindow* window, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT) {
    auto& d = FrameData_As<FetchData>(data);
    // An aborted fetch pops the status entry it pushed, keeping the window's status stack
    // balanced.
    if (d.pushed) Status_Pop(window);
    return STATE_DONE;
  }
  if (state == STATE_INIT) {
    // At STATE_INIT the frame data is still the plain LoadData the load created; it is replaced
    // only after the request has been logged.
    auto& plain = FrameData_As<LoadData>(data);
    LoadRequest& r = *plain.request;
    std::string seen = r.url->current;
    if (r.post_data) seen += " post=" + *r.post_data;
    if (r.save) seen += " save=" + r.save_path;
    if (fetch_log) fetch_log->push_back(seen);
    auto fetch = std::make_unique<FetchData>(plain.request, plain.result);
    fetch->steps_left = fake_pages[r.url->current].steps;
    bool hold = fake_pages[r.url->current].hold;
    data = std::move(fetch);
    if (hold) {
      auto& d = FrameData_As<FetchData>(data);
      Status_Push(window, 2, "Waiting");
      d.pushed = true;
      // The id is recorded before blocking; the thread runs again only after ReleaseHeld unblocks
      // it, then enters the step code below with its Waiting entry still pushed.
      held_threads.push_back(Async_CurrentThread()->id);
      Async_BlockThread(Async_CurrentThread());
      return 1;
    }
  }
  auto& d = FrameData_As<FetchData>(data);
  if (d.steps_left > 0) {
    // The entry is pushed once; level -1 keeps its level. With steps 2 the thread shows "Reading
    // 2", then "Reading 1", and finishes on its third run.
    if (!d.pushed) Status_Push(window, 2, "Reading");
    d.pushed = true;
    Status_SetText(window, -1, "Reading " + std::to_string(d.steps_left));
    --d.steps_left;
    return 1;
  }
  if (d.pushed) Status_Pop(window);
  d.pushed = false;
  UrlRecord& url = *d.request->url;
  const FakePage& page = fake_pages[url.current];
  if (page.report != 0) Error_Report(window, page.report, url.current);
  // A document is only stored when the load has a window.
  if (page.document && window) {
    auto& store = static_cast<FakeStore&>(Window_Documents(window));
    FakeDocument* doc = store.Add(url.current, true, true);
    doc->title = page.title;
    window->last_presented_format = Format_Atom("text/html");
  }
  *d.result = page.result;
  return STATE_DONE;
}

// Both schemes run the same scripted fetch.
const AccessProtocol kFake{"fake", nullptr, FakeFetch};
const AccessProtocol kFile{"file", nullptr, FakeFetch};  // ShowFile's loads, scripted too

// The window record's calls into the automation interface, as the program makes them.
class AutomationHooks final : public LoadHooks {
 public:
  void AutomationReply(BrowserWindow* window, int outcome) override {
    Dde_LoadFinished(window, outcome);
  }
  void UrlEcho(BrowserWindow* window) override { Dde_UrlEcho(window); }
  void WindowClosing(BrowserWindow* window) override { Dde_WindowClosing(window); }
};

AutomationHooks hooks;

}  // namespace

// Serves a named program: each conversation's topic is remembered, pokes are heard as "topic
// item", requests as "topic? item", and a request is answered with the reply set for its topic, or
// a number reply of 0 without one.
ProgramPeer::ProgramPeer(std::string name) : name_(std::move(name)) {
  bool ok = false;
  peer_.Run([&](IpcServer& server) {
    IpcServerHandlers h;
    h.on_connect = [this](IpcConv conv, std::string_view topic) {
      topics_[conv] = std::string(topic);
      return true;
    };
    h.on_poke = [this](IpcConv conv, std::string_view item, std::uint16_t, std::string_view) {
      heard_.Push(topics_[conv] + " " + std::string(item));
      return true;
    };
    h.on_request = [this](IpcConv conv, std::uint32_t, std::string_view item,
                          std::uint16_t) -> std::optional<IpcReply> {
      std::string topic = topics_[conv];
      heard_.Push(topic + "? " + std::string(item));
      // answers_ is the one map guarded by mutex_, which AnswerWith also takes.
      std::lock_guard lock(mutex_);
      auto it = answers_.find(topic);
      return it == answers_.end() ? IpcReply{true, Dde_NumberReply(0)} : it->second;
    };
    h.on_disconnect = [this](IpcConv conv) { topics_.erase(conv); };
    ok = server.Register(name_, std::move(h));
  });
  EXPECT_TRUE(ok) << "cannot serve " << name_;
}

void ProgramPeer::AnswerWith(const std::string& topic, IpcReply reply) {
  std::lock_guard lock(mutex_);
  answers_[topic] = std::move(reply);
}

BrowserWindow* TestShell::OpenWindow() {
  if (!can_open) return nullptr;
  BrowserWindow* window = Window_Create();
  frames_.push_back(std::make_unique<RecordingFrame>(log_));
  Window_SetFrame(window, frames_.back().get());
  *log_ += "open " + std::to_string(window->window_id) + " ";
  return window;
}

BrowserWindow* TestShell::ActiveWindow() {
  // The scripted top window wins only while it still exists.
  if (top && Window_Exists(top)) return top;
  return AutomationShell::ActiveWindow();
}

void TestShell::Activate(BrowserWindow* window) {
  *log_ += "activate " + std::to_string(window->window_id) + " ";
}

void TestShell::CloseWindow(BrowserWindow* window) {
  *log_ += "close " + std::to_string(window->window_id) + " ";
  Window_Destroy(window);
}

std::optional<SelectionText> TestShell::Selection(BrowserWindow*, bool widen) {
  if (!selection) return std::nullopt;
  SelectionText s = *selection;
  // Widening wraps the text in brackets, so tests can tell a widened selection from a plain one.
  if (widen) s.text = "[" + s.text + "]";
  return s;
}

// Every hook, factory, protocol and the shell is installed before Dde_Start, and the destructor
// removes them again after Dde_Stop.
AutomationTest::AutomationTest() : pages(fake_pages) {
  fake_pages.clear();
  held_threads.clear();
  fetch_log = &fetched;
  Error_Reset();
  Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view first, std::string_view) {
    reports.push_back(std::to_string(pair) + ":" + std::string(first));
  });
  Window_SetDocumentStoreFactory(
      [this](BrowserWindow*) { return std::make_unique<FakeStore>(&log); });
  Load_SetHooks(&hooks);
  Protocol_Add(&kFake);
  Protocol_Add(&kFile);
  Dde_SetShell(&shell);
  EXPECT_TRUE(Dde_Start());
}

AutomationTest::~AutomationTest() {
  Window_DestroyAll();
  Dde_Reset();
  Dde_Stop();
  Dde_SetShell(nullptr);
  Window_SetDocumentStoreFactory(nullptr);
  Load_SetHooks(nullptr);
  Protocol_Reset();
  Error_SetReportHook(nullptr);
  Error_Reset();
  fetch_log = nullptr;
}

// Speaks the wire protocol directly: a hello carrying the topic and a request with transaction 7
// go out in one write, then the loop is pumped until a reply or a refused hello; neither gives
// kTimedOut.
IpcResult AutomationTest::Call(std::string_view topic, std::string_view item) {
  int fd = Ipc_ConnectToService(Dde_ServiceName());
  if (fd < 0) return {IpcStatus::kNoConversation, {}};
  IpcFrame hello;
  hello.type = IpcFrameType::kHello;
  hello.format = kIpcProtocolVersion;
  hello.item = Dde_ServiceName();
  hello.data = topic;
  IpcFrame request;
  request.type = IpcFrameType::kRequest;
  request.format = kIpcFormatText;
  request.transaction = 7;
  request.item = item;
  std::string out;
  IpcFrame_Encode(hello, out);
  IpcFrame_Encode(request, out);
  EXPECT_EQ(::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
  IpcFrameReader reader;
  std::optional<IpcResult> result;
  PumpUntil(loop, [&] {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) reader.Feed(std::span<const char>(buffer, static_cast<std::size_t>(n)));
    while (auto frame = reader.Next()) {
      if (frame->type == IpcFrameType::kHelloAck && frame->status != IpcFrameStatus::kOk) {
        result = IpcResult{IpcStatus::kNoConversation, {}};
      } else if (frame->type == IpcFrameType::kReply) {
        result =
            IpcResult{frame->status == IpcFrameStatus::kOk ? IpcStatus::kOk : IpcStatus::kRefused,
                      frame->data};
      }
    }
    return result.has_value();
  });
  ::close(fd);
  // Settling after the close lets the work the request started finish before the test inspects it.
  Settle();
  return result.value_or(IpcResult{IpcStatus::kTimedOut, {}});
}

std::optional<int> AutomationTest::Number(std::string_view topic, std::string_view item) {
  IpcResult r = Call(topic, item);
  // A refused or failed call gives no number, as does a reply too short to read.
  if (r.status != IpcStatus::kOk) return std::nullopt;
  return Dde_ReadNumber(r.data);
}

std::vector<std::string> AutomationTest::AwaitHeard(ProgramPeer& peer, std::size_t n) {
  PumpUntil(loop, [&] { return peer.count() >= n; });
  Settle();
  return peer.Heard();
}

void AutomationTest::Settle() {
  loop.runUntilIdle();
}

void AutomationTest::AwaitLoaded(BrowserWindow* window) {
  // A destroyed window also ends the wait.
  PumpUntil(loop, [&] { return !Window_Exists(window) || !window->loading; });
  Settle();
}

void AutomationTest::ReleaseHeld() {
  // The list is emptied first, so threads that block again while settling are recorded afresh.
  for (int id : std::exchange(held_threads, {})) {
    if (AsyncThread* thread = Async_ThreadById(id)) Async_UnblockThread(thread);
  }
  Settle();
}

BrowserWindow* AutomationTest::NewWindow() {
  BrowserWindow* window = shell.OpenWindow();
  // Drops the "open N" entry, so tests start from an empty log.
  TakeLog();
  return window;
}

}  // namespace kv::test

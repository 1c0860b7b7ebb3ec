// Loading URLs into windows with a scripted protocol: the cache branches, the
// anchor jump, redirects and their limits, aborts and the status stack, unknown
// schemes, form posts and downloads.
#include "access/window_load.h"

#include <gtest/gtest.h>

#include <map>

#include "access/load_request.h"
#include "access/load_run.h"
#include "access/url_record.h"
#include "core/status.h"
#include "fake_window.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::FakeStore;

// What the scripted server answers for an address.
struct Page {
  // Result that Answer writes into the caller's result when the page does not move; the failure
  // tests set -1 here.
  int result = kLoadHandled;
  std::string moved_to;  // answers "moved" to this address
  bool document = true;  // a document is made and shown in the window
  // Passed to FakeStore::Add as the stored document's completeness, so false leaves a document
  // that never completed.
  bool complete = true;
  // The countdown includes the STATE_INIT call: with 3, FakeFetch returns 1 on three calls and
  // answers on the fourth; with 0, it answers on the INIT call itself.
  int steps = 0;         // thread steps before the answer
  // Answer copies this into the request's content_type only when it is not empty.
  std::string received;  // the type the response says it carries
};

// What one fetch saw of its request.
struct Fetch {
  std::string address;
  // The live request, not a copy; tests compare it with the window's reused requests.
  LoadRequest* request;
  int method;
  int flags;
  std::optional<std::string> referer;
  bool save;
  std::string save_path;
  FormatAtom wanted;
  FormatAtom post_type;
  FormatAtom content_type;  // left from the load before
  // Copied when the fetch starts, so clearing the request's body after the load leaves this value
  // unchanged.
  std::optional<std::string> post_data;
};

// The script, keyed by address. Answer and FakeFetch read it with operator[], which adds a default
// Page for an unscripted address, so such an address answers kLoadHandled with a complete
// document.
std::map<std::string, Page> pages;
// One entry for each STATE_INIT call of FakeFetch, in order, so each redirect hop adds its own
// entry.
std::vector<Fetch> fetches;
// Points at the fixture's log, so the abort branch writes into the same text that TakeLog returns.
std::string* server_log = nullptr;

// Takes the place of the frame's plain LoadData after the first call, so the countdown lasts
// between steps while the request and result pointers stay the same.
struct FetchData : LoadData {
  using LoadData::LoadData;
  int steps_left = 0;
};

// Gives the scripted answer for the request's current address. A move rewrites the URL record in
// place and reports kLoadMoved, and stores nothing, so the load code fetches again at the new
// address. Otherwise it records the received type, adds a document when the page has one and there
// is a window, and writes the page's result.
int Answer(BrowserWindow* window, FetchData& d) {
  UrlRecord& url = *d.request->url;
  // A copy is taken, and operator[] adds a default entry for an address the test never scripted.
  Page page = pages[url.current];
  if (!page.moved_to.empty()) {
    UrlRecord_SetCurrent(url, page.moved_to);
    *d.result = kLoadMoved;
    return STATE_DONE;
  }
  if (!page.received.empty()) d.request->content_type = Format_Atom(page.received);
  // The window is null for threads created without one, as in RedirectLoadTest::Run, so nothing is
  // stored then.
  if (page.document && window) {
    static_cast<FakeStore&>(Window_Documents(window)).Add(url.current, page.complete, true);
  }
  *d.result = page.result;
  return STATE_DONE;
}

// State function of the fake protocol. On STATE_INIT it records a snapshot of the request and
// swaps the frame's data for a FetchData. After that, every call, including the first, runs the
// countdown and then Answer. An abort call only logs "abort-fetch " and ends.
int FakeFetch(BrowserWindow* window, int state, FrameDataPtr& data) {
  if (state == STATE_INIT) {
    auto& plain = FrameData_As<LoadData>(data);
    LoadRequest& r = *plain.request;
    // The snapshot is taken at the start, so the checks see the request as it was sent, even after
    // a later hop or load changes its fields.
    fetches.push_back({r.url->current, &r, r.method, r.flags, r.referer, r.save, r.save_path,
                       r.wanted_output, r.post_type, r.content_type, r.post_data});
    auto fetch = std::make_unique<FetchData>(plain.request, plain.result);
    fetch->steps_left = pages[r.url->current].steps;
    // Assigning through the reference replaces the frame's own data, so the next call finds a
    // FetchData.
    data = std::move(fetch);
  }
  auto& d = FrameData_As<FetchData>(data);
  if (state == STATE_ABORT) {
    *server_log += "abort-fetch ";
    return STATE_DONE;
  }
  // Post-decrement: with steps_left 1, this call returns 1 and the next call answers.
  if (d.steps_left-- > 0) return 1;
  return Answer(window, d);
}

// Protocol entry for the "fake" scheme, which every test address uses.
const AccessProtocol kFake{"fake", nullptr, FakeFetch};

class LoadTest : public test::WindowTest {
 protected:
  // The globals outlive each test, so they are reset here. The protocol is registered before any
  // load, and the language preferences are switched off; the status texts are compared as English
  // strings.
  LoadTest() {
    pages.clear();
    fetches.clear();
    server_log = &log;
    Protocol_Add(&kFake);
    Prefs().use_japanese_menu = false;
    Prefs().use_japanese_dlgmsg = false;
  }

  // Addresses only, in fetch order, for comparing whole sequences.
  std::vector<std::string> Fetched() const {
    std::vector<std::string> out;
    for (const Fetch& f : fetches)
      out.push_back(f.address);
    return out;
  }
  // Steps one thread step, serving the loop first.
  void Step() {
    // Serves pending messages before one scheduler step, as the real loop does.
    loop.dispatchPending();
    Async_Step();
  }

  // A member, so it is constructed before the constructor's body changes the preferences.
  test::PrefsGuard prefs;
};

TEST_F(LoadTest, ACachedCompleteDocumentIsShownAgainWithoutAThread) {
  test::FakeDocument* a = store().Add("fake://h/a.htm");
  a->title = "A";
  // The anchor "s" sits at position 7, which shows up as "scroll 7" when "#s" is loaded.
  a->names["s"] = 7;
  store().Add("fake://h/b.htm", true, true);
  TakeLog();

  LoadUrlOptions options;
  options.record = true;
  EXPECT_EQ(Window_LoadUrl(window, "fake://h/a.htm#s", options), 0);
  EXPECT_FALSE(Async_AnyThreads());
  // Show and layout use the address without the anchor, while the history entries keep "#s".
  EXPECT_EQ(TakeLog(),
            "show fake://h/a.htm visited fake://h/a.htm title[A] layout fake://h/a.htm scroll 7 "
            "history fake://h/a.htm#s global fake://h/a.htm#s [A] ");
  // Shown again, it is the newest entry of the cache.
  EXPECT_EQ(store().Urls(), (std::vector<std::string>{"fake://h/b.htm", "fake://h/a.htm"}));

  // Without an anchor it comes back at the place it was left.
  a = store().Add("fake://h/c.htm");
  // With no anchor, the load scrolls to this remembered element, 12.
  a->top_element = 12;
  Window_LoadUrl(window, "fake://h/c.htm");
  EXPECT_NE(TakeLog().find("scroll 12 "), std::string::npos);
  // Both loads were served from the cache, so nothing was fetched.
  EXPECT_TRUE(Fetched().empty());
}

TEST_F(LoadTest, AnAnchorInTheShownDocumentOnlyScrollsAndRestartsMissingImages) {
  test::FakeDocument* shown = store().Add("fake://h/a.htm", true, true);
  shown->names["x"] = 3;
  shown->images_pending = true;
  // A nonzero request makes the load reply to the automation client, which shows as "reply 1".
  window->automation_request = 5;
  TakeLog();

  EXPECT_EQ(Window_LoadUrl(window, "#x"), 0);
  EXPECT_FALSE(Async_AnyThreads());
  // The new load stopped the thread that loaded the missing pictures: it starts
  // again. No thread ends this load, so the automation client is answered now.
  EXPECT_EQ(TakeLog(), "scroll 3 image-thread fake://h/a.htm reply 1 ");

  window->automation_request = 0;
  shown->images_pending = false;
  // An unknown anchor scrolls to 0. With no request and no missing images, nothing else is logged.
  Window_LoadUrl(window, "fake://h/a.htm#nowhere");
  EXPECT_EQ(TakeLog(), "scroll 0 ");
  EXPECT_TRUE(Fetched().empty());
}

TEST_F(LoadTest, NoUrlOrAnAnchorWithoutADocumentIsReported) {
  EXPECT_EQ(Window_LoadUrl(window, ""), -1);
  EXPECT_EQ(Window_LoadUrl(window, "#top"), -1);
  // Both failures give report 24 with an empty argument.
  EXPECT_EQ(reports, (std::vector<std::string>{"24:", "24:"}));
  EXPECT_FALSE(Async_AnyThreads());
}

TEST_F(LoadTest, ReloadAndIncompleteDocumentsAreDroppedFromTheCache) {
  struct Case {
    const char* name;
    bool complete;
    bool reload;
    bool reload_images;
    const char* log;
  };
  const Case cases[] = {
      {"reload of a complete document", true, true, false, "drop fake://h/a.htm "},
      {"a document that never completed", false, false, false, "drop fake://h/a.htm "},
      {"reload with its pictures", true, true, true,
       "forget-images fake://h/a.htm drop fake://h/a.htm "},
  };
  // Each case stores the document again, checks the log before any thread runs, and then checks
  // the fetch that the thread makes.
  for (const Case& c : cases) {
    fetches.clear();
    store().Add("fake://h/a.htm", c.complete);
    TakeLog();
    LoadUrlOptions options;
    options.reload = c.reload;
    options.reload_images = c.reload_images;
    Window_LoadUrl(window, "fake://h/a.htm", options);
    EXPECT_EQ(TakeLog(), c.log) << c.name;
    // The fetch happens only when the load thread runs, after the cache decision is logged.
    RunUntilIdle();
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"fake://h/a.htm"})) << c.name;
    EXPECT_EQ(store().Urls(), (std::vector<std::string>{"fake://h/a.htm"})) << c.name;
    // The request's reload flag follows the option: it is false for the incomplete document, which
    // is fetched anyway.
    EXPECT_EQ(fetches[0].request->reload, c.reload) << c.name;
    // Drops the fetched document, so the next case starts from an empty store.
    Store(window).Drop(*store().Current());
  }
}

TEST_F(LoadTest, ANewDocumentIsShownTitledAndEndsWithAnIdleWindow) {
  // Only adds the default entry; an unscripted address behaves the same.
  pages["fake://h/a.htm"];
  LoadUrlOptions options;
  options.record = true;
  options.referer = "fake://h/from.htm";
  Window_LoadUrl(window, "fake://h/a.htm", options);
  // A single step starts the load thread, so the busy state can be seen before the load ends.
  Step();
  // Busy while it loads, at level 3, saying what it does.
  EXPECT_EQ(Status_Level(window), 3);
  EXPECT_EQ(Status_ShownText(window), "Accessing URL: fake://h/a.htm");
  EXPECT_TRUE(window->loading);
  EXPECT_TRUE(frame.busy());
  RunUntilIdle();
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].flags, kLoadRecordHistory);
  EXPECT_EQ(fetches[0].referer, "fake://h/from.htm");
  // Page loads go through the window's reused presentation request.
  EXPECT_EQ(fetches[0].request, window->presentation.get());
  EXPECT_EQ(store().shown()->url, "fake://h/a.htm");
  EXPECT_NE(TakeLog().find("title[fake://h/a.htm] "), std::string::npos);
  EXPECT_EQ(Status_Level(window), 0);
  EXPECT_FALSE(window->loading);
  EXPECT_FALSE(frame.busy());
  EXPECT_EQ(window->last_load_result, kLoadHandled);
  // Nothing of the load stays in the reused request.
  EXPECT_EQ(window->presentation->url, nullptr);
  EXPECT_FALSE(window->presentation->referer);
  EXPECT_TRUE(reports.empty());
}

TEST_F(LoadTest, ARedirectChainIsFollowedAndEachOldAddressRecorded) {
  pages["fake://h/a"].moved_to = "fake://h/b";
  pages["fake://h/b"].moved_to = "fake://h/c#part";
  pages["fake://h/c"];
  LoadUrlOptions options;
  options.record = true;
  options.referer = "fake://h/r";
  Window_LoadUrl(window, "fake://h/a", options);
  RunUntilIdle();
  // One fetch per hop, each recorded with the options of the first request.
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"fake://h/a", "fake://h/b", "fake://h/c"}));
  for (const Fetch& f : fetches) {
    EXPECT_EQ(f.flags, kLoadRecordHistory) << f.address;
    EXPECT_EQ(f.referer, "fake://h/r") << f.address;
    EXPECT_EQ(f.method, 0) << f.address;
  }
  std::string trail = TakeLog();
  // Each address that moved is written to the global history with the title "[Document moved]".
  EXPECT_NE(trail.find("global fake://h/a [Document moved] global fake://h/b [Document moved] "),
            std::string::npos)
      << trail;
  EXPECT_EQ(store().shown()->url, "fake://h/c");
  EXPECT_TRUE(reports.empty());
  // The status frames pushed for the chain are all popped again.
  EXPECT_EQ(Status_PushCount(), 0);
}

TEST_F(LoadTest, RedirectLoopsAndOverlongChainsFailWithOneMessage) {
  pages["fake://h/self"].moved_to = "fake://h/self";
  Window_LoadUrl(window, "fake://h/self");
  RunUntilIdle();
  // A move to the same address stops after a single fetch.
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"fake://h/self"}));
  EXPECT_EQ(reports, (std::vector<std::string>{"22:fake://h/self"}));

  fetches.clear();
  reports.clear();
  // Thirty moves, r0 through r29, each leading to the next address, which is more than the limit
  // allows.
  for (int i = 0; i < 30; ++i) {
    pages["fake://h/r" + std::to_string(i)].moved_to = "fake://h/r" + std::to_string(i + 1);
  }
  Window_LoadUrl(window, "fake://h/r0");
  RunUntilIdle();
  // One fetch for the starting address, then one for each followed move up to kMaxRedirects, with
  // a single report at the end.
  EXPECT_EQ(fetches.size(), static_cast<std::size_t>(kMaxRedirects + 1));
  EXPECT_EQ(reports, (std::vector<std::string>{"22:fake://h/r21"}));
  EXPECT_EQ(Status_PushCount(), 0);
  EXPECT_FALSE(window->loading);
}

TEST_F(LoadTest, AnUnknownSchemeGivesOneMessageAndTheWindowKeepsItsDocument) {
  store().Add("fake://h/kept.htm", true, true);
  // The list includes "nocolon", which has no scheme at all; each address gives report 37 with the
  // address.
  for (const char* url : {"wais://h/x", "telnet://h/", "news:comp.x", "mailto:a@h", "nocolon"}) {
    reports.clear();
    Window_LoadUrl(window, url);
    RunUntilIdle();
    std::string address = url;
    EXPECT_EQ(reports, (std::vector<std::string>{"37:" + address})) << url;
    // The unknown scheme leaves the shown document in place.
    EXPECT_EQ(store().shown()->url, "fake://h/kept.htm") << url;
    EXPECT_EQ(Status_PushCount(), 0) << url;
  }
}

TEST_F(LoadTest, AFailedLoadIsReportedUnlessQuietOrForAnAutomationClient) {
  // A failure with no document stored.
  pages["fake://h/gone"].result = -1;
  pages["fake://h/gone"].document = false;
  Window_LoadUrl(window, "fake://h/gone");
  RunUntilIdle();
  EXPECT_EQ(reports, (std::vector<std::string>{"22:fake://h/gone"}));
  EXPECT_EQ(window->last_load_result, -1);

  reports.clear();
  // A nonzero automation request changes how the failure is answered.
  window->automation_request = 9;
  TakeLog();
  Window_LoadUrl(window, "fake://h/gone");
  RunUntilIdle();
  // For an automation client the report shows nothing: it gives the failure a code.
  EXPECT_EQ(reports, (std::vector<std::string>{"22:fake://h/gone"}));
  // The test expects this code for the failed load; the client is answered with "reply 0", not
  // "reply 1".
  EXPECT_EQ(window->automation_result, -16);
  EXPECT_EQ(TakeLog(), "reply 0 ");
}

TEST_F(LoadTest, AnAbortPopsExactlyItsOwnStatusFrame) {
  pages["fake://h/slow"].steps = 3;
  // An outer frame at level 1, pushed before the load's own frame.
  Status_Push(window, 1, "outer");
  Window_LoadUrl(window, "fake://h/slow");
  // With steps set to 3, the load is still under way after these steps, so its frame is on top.
  for (int i = 0; i < 3; ++i)
    Step();
  ASSERT_EQ(window->status.frames.size(), 2u);
  EXPECT_EQ(Status_Level(window), 3);

  Async_DestroyWindowThreads(window);  // the Stop command
  EXPECT_NE(TakeLog().find("abort-fetch "), std::string::npos);
  ASSERT_EQ(window->status.frames.size(), 1u);
  EXPECT_EQ(window->status.frames.back().text, "outer");
  EXPECT_EQ(Status_Level(window), 1);
  EXPECT_FALSE(window->loading);
  // The remaining push is the outer frame, which is popped next to keep the count balanced.
  EXPECT_EQ(Status_PushCount(), 1);
  Status_Pop(window);
}

TEST_F(LoadTest, ASecondLoadAbortsTheFirstBeforeItStarts) {
  // Not yet stepped: the first load starts nothing at all.
  Window_LoadUrl(window, "fake://h/first");
  // The first load was never stepped, so FakeFetch never ran for it and no "abort-fetch " appears.
  Window_LoadUrl(window, "fake://h/second");
  RunUntilIdle();
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"fake://h/second"}));
  EXPECT_EQ(Status_PushCount(), 0);

  // Under way: its abort branch ends it before the second begins.
  fetches.clear();
  pages["fake://h/slow"].steps = 5;
  Window_LoadUrl(window, "fake://h/slow");
  // Two steps put the slow fetch under way, since it has been recorded in fetches.
  Step();
  Step();
  TakeLog();
  Window_LoadUrl(window, "fake://h/third");
  // The abort runs inside Window_LoadUrl, before that call returns.
  EXPECT_EQ(TakeLog(), "abort-fetch ");
  EXPECT_EQ(Status_PushCount(), 0);
  RunUntilIdle();
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"fake://h/slow", "fake://h/third"}));
  EXPECT_EQ(store().shown()->url, "fake://h/third");
  EXPECT_TRUE(reports.empty());
}

TEST_F(LoadTest, TheFormPostRequestKeepsThePostedTypeApartFromTheReceivedType) {
  // The response reports text/html, which Answer copies into the request after each post.
  pages["fake://h/post"].received = "text/html";
  for (const char* body : {"a=1", "b=2"}) {
    LoadUrlOptions options;
    options.is_post = true;
    options.reload = true;
    options.post_data = body;
    Window_LoadUrl(window, "fake://h/post", options);
    RunUntilIdle();
  }
  ASSERT_EQ(fetches.size(), 2u);
  for (const Fetch& f : fetches) {
    // Posts go through the window's form_post request, not the presentation request.
    EXPECT_EQ(f.request, window->form_post.get());
    EXPECT_EQ(f.method, kMethodPost);
    EXPECT_EQ(f.post_type, Format_Atom("application/x-www-form-urlencoded"));
    // What the last response carried is not what the next POST sends.
    EXPECT_EQ(f.content_type, 0);
  }
  EXPECT_EQ(fetches[1].post_data, "b=2");
  // The body is cleared after the load, while the received type remains in the request.
  EXPECT_FALSE(window->form_post->post_data);
  EXPECT_EQ(window->form_post->content_type, Format_Atom("text/html"));
}

TEST_F(LoadTest, AViewerWindowShowingTheUrlIsUsedUnlessReloading) {
  // With this hook answering the URL, the first load starts no thread; the reload fetches once.
  hooks.viewer_url = "fake://h/pic.gif";
  Window_LoadUrl(window, "fake://h/pic.gif");
  EXPECT_FALSE(Async_AnyThreads());
  LoadUrlOptions options;
  options.reload = true;
  Window_LoadUrl(window, "fake://h/pic.gif", options);
  RunUntilIdle();
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"fake://h/pic.gif"}));
}

// Redirect-following loads, as downloads and the readers of navigation files run
// them, without a window record.
class RedirectLoadTest : public LoadTest {
 protected:
  // Runs the request through Load_PushFollowingRedirects on a thread with no window and returns
  // the result it leaves. out keeps -7 if the thread never reaches its second call.
  int Run(LoadRequest& request) {
    struct Caller : FrameData {
      LoadRequest* request;
      int result = -7;
      int* out;
    };
    int out = -7;
    auto caller = std::make_unique<Caller>();
    caller->request = &request;
    caller->out = &out;
    Async_CreateThread(
        [](BrowserWindow*, int state, FrameDataPtr& data) {
          auto& c = FrameData_As<Caller>(data);
          if (state == STATE_INIT) {
            // c.result lives in the frame data, which stays alive while the frame waits.
            Load_PushFollowingRedirects(c.request, &c.result);
            return 1;
          }
          *c.out = c.result;
          return STATE_DONE;
        },
        std::move(caller), nullptr);
    // out is a local; this is safe to use because the thread ends before Run returns.
    RunUntilIdle();
    return out;
  }
};

TEST_F(RedirectLoadTest, ARedirectedRequestKeepsFlagsRefererAndSaveFields) {
  pages["fake://h/a"].moved_to = "fake://h/b";
  pages["fake://h/b"].moved_to = "fake://h/c";
  pages["fake://h/c"].document = false;
  auto url = UrlRecord_New("fake://h/a");
  auto request = LoadRequest_New();
  request->url = url.get();
  request->wanted_output = Format_Atom(kFormatUnknown);
  request->flags = kLoadRawBytes;
  request->referer = "fake://h/r";
  request->save = true;
  request->save_path = "/tmp/x";
  // 1 is the result the redirect loader leaves for the handled final page.
  EXPECT_EQ(Run(*request), 1);
  ASSERT_EQ(fetches.size(), 3u);
  for (const Fetch& f : fetches) {
    EXPECT_EQ(f.flags, kLoadRawBytes) << f.address;
    EXPECT_EQ(f.referer, "fake://h/r") << f.address;
    EXPECT_TRUE(f.save) << f.address;
    EXPECT_EQ(f.save_path, "/tmp/x") << f.address;
    EXPECT_EQ(f.wanted, Format_Atom(kFormatUnknown)) << f.address;
  }
  // The first hop uses the caller's request. Later hops use another request, which carries the
  // copied flags, referer, save fields and wanted format.
  EXPECT_EQ(fetches[0].request, request.get());
  EXPECT_NE(fetches[1].request, request.get());
}

TEST_F(RedirectLoadTest, LoopsAndLongChainsLoadNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> moves;
    std::size_t fetches;
  };
  std::vector<std::pair<std::string, std::string>> chain;
  for (int i = 0; i < 30; ++i) {
    chain.push_back({"fake://h/r" + std::to_string(i), "fake://h/r" + std::to_string(i + 1)});
  }
  const Case cases[] = {
      {"a redirect to itself", {{"fake://h/r0", "fake://h/r0"}}, 1},
      {"a loop of two",
       {{"fake://h/r0", "fake://h/r1"}, {"fake://h/r1", "fake://h/r0"}},
       static_cast<std::size_t>(kMaxRedirects + 1)},
      {"a chain longer than the limit", chain, static_cast<std::size_t>(kMaxRedirects + 1)},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so moves from an earlier case do not remain.
    pages.clear();
    fetches.clear();
    // For each pair, the first address moves to the second.
    for (const auto& [from, to] : c.moves)
      pages[from].moved_to = to;
    auto url = UrlRecord_New("fake://h/r0");
    auto request = LoadRequest_New();
    request->url = url.get();
    // No case loads anything. A loop of two fails only at the limit, while a move to itself stops
    // at once.
    EXPECT_EQ(Run(*request), 0) << c.name;
    EXPECT_EQ(fetches.size(), c.fetches) << c.name;
  }
  // With no window, none of the failures is reported.
  EXPECT_TRUE(reports.empty());
}

TEST_F(LoadTest, ADownloadKeepsItsBytesAcrossRedirectsAndSaysWhatItDoes) {
  pages["fake://h/a.zip"].moved_to = "fake://h/b.zip";
  pages["fake://h/b.zip"].document = false;
  // The third argument becomes the referer of every hop.
  Window_DownloadUrl(window, "fake://h/a.zip", "fake://h/page");
  Step();
  EXPECT_EQ(Status_ShownText(window), "Downloading: fake://h/a.zip");
  EXPECT_EQ(Status_Level(window), 3);
  RunUntilIdle();
  ASSERT_EQ(fetches.size(), 2u);
  for (const Fetch& f : fetches) {
    // Every hop asks for raw bytes of an unknown format.
    EXPECT_EQ(f.flags, kLoadRawBytes) << f.address;
    EXPECT_EQ(f.wanted, Format_Atom(kFormatUnknown)) << f.address;
    EXPECT_EQ(f.referer, "fake://h/page") << f.address;
  }
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(Status_PushCount(), 0);

  pages["fake://h/gone"].result = -1;
  pages["fake://h/gone"].document = false;
  Window_DownloadUrl(window, "fake://h/gone");
  // A scheme in upper case is refused.
  Window_DownloadUrl(window, "NEWS:comp.x");
  Window_DownloadUrl(window, "");
  RunUntilIdle();
  // The failed fetch is reported last, after the two addresses that were refused.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].substr(0, 3), "49:");  // refused, in its own words
  EXPECT_EQ(reports[1], "24:");
  EXPECT_EQ(reports[2], "22:fake://h/gone");
}

}  // namespace
}  // namespace kv

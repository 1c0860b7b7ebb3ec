// The document model behind the window record: documents presented through the
// dispatcher land in the window's own cache, the store answers for them, and
// dropping a shown document, complete or not, leaves nothing behind.
#include "document/window_store.h"

#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/present.h"
#include "access/window_load.h"
#include "build_support.h"
#include "document/document.h"
#include "support/test_loop.h"

namespace kv {
namespace {

class WindowStoreTest : public test::EngineTest {
 protected:
  WindowStoreTest() {
    WindowStore_Install();
    FileType_InitDefaults();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
    window = Window_Create();
  }
  ~WindowStoreTest() override {
    Window_DestroyAll();
    Window_SetDocumentStoreFactory(nullptr);
    Present_SetBuiltin(BuiltinPresenter::kHtml, nullptr);
    Present_SetBuiltin(BuiltinPresenter::kPlainText, nullptr);
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
    FileType_FreeAll();
  }

  // A body of `type` for `url`, presented the way a load presents it; the stream is
  // finished unless `finish` is false (the document then stays incomplete).
  Document* Present(std::string_view url, const char* type, std::string_view body,
                    bool finish = true) {
    test::TestLoad load(url);
    StreamPtr stream = Format_BuildStream(window, Format_Atom(type), load.request.get());
    EXPECT_TRUE(stream) << type;
    if (!stream) return nullptr;
    stream->PutBlock(body);
    if (finish) {
      Stream_Finish(std::move(stream));
    } else {
      pending.push_back(std::move(stream));
    }
    return Window_Documents(window).Current();
  }

  BrowserWindow* window = nullptr;
  std::vector<StreamPtr> pending;
};

TEST_F(WindowStoreTest, PresentedDocumentsLandInTheWindowsCache) {
  DocumentStore& store = Window_Documents(window);
  Document* html =
      Present("http://h/a.html", "text/html", "<title>A page</title><a name=\"here\">x</a>");
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(store.Find("http://h/a.html"), html);
  EXPECT_TRUE(store.IsComplete(*html));
  EXPECT_EQ(store.Title(*html), "A page");
  EXPECT_EQ(store.Url(*html), "http://h/a.html");
  EXPECT_GE(store.FindName(*html, "here"), 0);
  EXPECT_EQ(store.FindName(*html, "elsewhere"), -1);

  Document* text = Present("http://h/b.txt", "text/plain", "plain\r\n");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text, html);
  EXPECT_EQ(store.ExportText(*text), "plain\r\n");
  EXPECT_EQ(WindowStore_Documents(window)->cache.entries.size(), 2u);

  // Shown again from the cache, without a load.
  Window_LoadUrl(window, "http://h/a.html");
  EXPECT_FALSE(Async_AnyThreads());
  EXPECT_EQ(store.Current(), html);
}

TEST_F(WindowStoreTest, DroppingAShownDocumentCompleteOrNotLeavesNothing) {
  DocumentStore& store = Window_Documents(window);
  Document* complete = Present("http://h/a.html", "text/html", "<p>done");
  store.Drop(*complete);
  EXPECT_EQ(store.Current(), nullptr);
  EXPECT_EQ(store.Find("http://h/a.html"), nullptr);

  // A load stopped half-way (its stream aborted, as a new load does first).
  Document* partial = Present("http://h/b.html", "text/html", "<p>still coming", false);
  ASSERT_NE(partial, nullptr);
  Stream_Abort(std::move(pending.back()), kStreamAbortThread);
  EXPECT_FALSE(store.IsComplete(*partial));
  EXPECT_EQ(store.Current(), partial);
  store.Drop(*partial);
  EXPECT_EQ(store.Current(), nullptr);
  EXPECT_TRUE(WindowStore_Documents(window)->cache.entries.empty());
}

TEST_F(WindowStoreTest, APresentationNeedsAWindowWithTheseDocuments) {
  test::TestLoad load("http://h/a.html");
  EXPECT_EQ(Format_BuildStream(nullptr, Format_Atom("text/html"), load.request.get()), nullptr);
  EXPECT_EQ(WindowStore_Documents(nullptr), nullptr);
}

}  // namespace
}  // namespace kv

// The frame window as the user first sees it, and as the frame of a window record:
// its caption, its status bar and its (temporary) document view.
#include "shell/frame_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "access/browser_window.h"
#include "core/status.h"
#include "platform/text_codec.h"

namespace kv::shell {
namespace {

TEST(FrameWindowTest, ShowsWithTheProductNameInItsTitle) {
  FrameWindow frame;
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("KESTRAVON - [No Document]"));
  EXPECT_TRUE(frame.isVisible());
}

// A window that always shows one document, whose export is Japanese text.
class OneDocumentStore : public DocumentStore {
 public:
  Document* Current() override { return reinterpret_cast<Document*>(&document_); }
  std::optional<std::string> ExportText(const Document&) override {
    return platform::Sjis("日本語") + "\r\nsecond line\r\n";
  }

 private:
  int document_ = 0;  // stands for the document; never used as one
};

TEST(FrameWindowTest, ShowsItsWindowsStatusTitleAndDocument) {
  Window_SetDocumentStoreFactory(
      [](BrowserWindow*) { return std::make_unique<OneDocumentStore>(); });
  BrowserWindow* window = Window_Create();
  {
    FrameWindow frame(window);
    EXPECT_EQ(frame.window(), window);

    Status_Push(window, 3, "Accessing URL: file:///a.htm");
    EXPECT_EQ(frame.statusText(), QStringLiteral("Accessing URL: file:///a.htm"));
    Status_SetRange(window, 0, 100, 4);
    Status_Advance(window, 1);
    EXPECT_EQ(frame.gaugePercent(), 25);
    Status_Pop(window);
    EXPECT_EQ(frame.statusText(), QString());
    EXPECT_EQ(frame.gaugePercent(), -1);

    frame.SetTitle(platform::Sjis("題名"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("題名"));
    frame.RedrawView();
    EXPECT_EQ(frame.documentText(), QStringLiteral("日本語\nsecond line\n"));

    Window_Destroy(window);
    EXPECT_EQ(frame.window(), nullptr);
  }
  Window_SetDocumentStoreFactory(nullptr);
  Window_DestroyAll();
}

}  // namespace
}  // namespace kv::shell

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

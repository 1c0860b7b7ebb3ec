// The frame window as the user first sees it, and as the frame of a window record:
// its caption, its status bar and its document view.
#include "shell/frame_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "access/browser_window.h"
#include "core/preferences.h"
#include "core/status.h"
#include "platform/text_codec.h"
#include "shell/document_view.h"
#include "support/prefs_guard.h"

namespace kv::shell {
namespace {

TEST(FrameWindowTest, ShowsWithTheProductNameInItsTitle) {
  FrameWindow frame;
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("KESTRAVON - [No Document]"));
  EXPECT_TRUE(frame.isVisible());
}

// A window that always shows one document: one run of Japanese text, whose export
// is given.
class OneDocumentStore : public DocumentStore {
 public:
  OneDocumentStore() {
    const int text = Document_AppendElement(document_, EL_TEXT);
    const std::string bytes = platform::Sjis("日本語");
    document_.elements[0].text_offset = 0;
    document_.elements[0].text_length = static_cast<std::int32_t>(bytes.size());
    Document_AppendText(document_, bytes);
    (void)text;
    Document_AppendElement(document_, EL_END);
    document_.complete = true;
  }
  Document* Current() override { return &document_; }
  std::optional<std::string> ExportText(const Document&) override {
    return platform::Sjis("日本語") + "\r\nsecond line\r\n";
  }

 private:
  Document document_;
};

// Whether the picture has a pixel of the window-text colour.
bool HasText(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 64) return true;
  return false;
}

TEST(FrameWindowTest, ShowsItsWindowsStatusTitleAndDocument) {
  test::PrefsGuard prefs;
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
    // Titles are read by the conversion mode, as the page is: in mode 2 the
    // reference "&eacute;" is stored as 0xC9 and shows as "é".
    frame.SetTitle("Caf\xC9 menu");
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("Café menu"));
    Prefs().code_conversion = 1;
    frame.SetTitle("Caf\xC9 menu");
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("Cafﾉ menu"));

    frame.resize(300, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.RedrawView();
    EXPECT_EQ(frame.documentText(), QStringLiteral("日本語\nsecond line\n"));
    EXPECT_TRUE(HasText(frame.view()->viewport()->grab().toImage())) << "the document is drawn";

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

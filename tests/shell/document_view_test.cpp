// The document view as a user meets it: a long page gets a scroll bar whose
// moves scroll the window's document, a new width lays the page out again, a new
// height does not.
#include "shell/document_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "access/browser_window.h"
#include "access/document_store.h"
#include "layout/layout.h"
#include "shell/frame_window.h"

namespace kv::shell {
namespace {

// A window showing one long document of short lines.
class LongDocumentStore : public DocumentStore {
 public:
  LongDocumentStore() {
    for (int i = 0; i < 200; ++i) {
      const int text = Document_AppendElement(document_, EL_TEXT);
      Document_SetText(document_, document_.elements[static_cast<std::size_t>(text)],
                       "line " + std::to_string(i));
      Document_AppendElement(document_, EL_BREAK);
    }
    Document_AppendElement(document_, EL_END);
    document_.complete = true;
  }
  Document* Current() override { return &document_; }
  Document document_;
};

TEST(DocumentViewTest, ScrollsALongPageAndLaysItOutAgainOnlyForANewWidth) {
  Window_SetDocumentStoreFactory(
      [](BrowserWindow*) { return std::make_unique<LongDocumentStore>(); });
  BrowserWindow* window = Window_Create();
  {
    FrameWindow frame(window);
    frame.resize(400, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Document& d = *frame.view()->document();
    frame.LayOut(d);
    ASSERT_GT(d.lines.size(), 100u);
    QScrollBar* bar = frame.view()->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), d.scroll_limit_y / d.scroll_unit_y);
    EXPECT_GT(bar->maximum(), 0);

    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(window->scroll_y, bar->value() * d.scroll_unit_y);
    EXPECT_EQ(d.top_element,
              d.lines[static_cast<std::size_t>(Layout_LineAt(d, window->scroll_y))].first);

    const Rect laid_out = d.laid_out_client;
    frame.resize(400, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.laid_out_client.right, laid_out.right) << "a new height is no new width";
    EXPECT_EQ(bar->maximum(), d.scroll_limit_y / d.scroll_unit_y);
    frame.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.laid_out_client.right, frame.view()->viewport()->width())
        << "laid out for the new width";
    Window_Destroy(window);
  }
  Window_SetDocumentStoreFactory(nullptr);
  Window_DestroyAll();
}

}  // namespace
}  // namespace kv::shell

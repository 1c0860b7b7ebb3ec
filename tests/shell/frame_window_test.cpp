// The frame window as the user first sees it.
#include "shell/frame_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace kv::shell {
namespace {

TEST(FrameWindowTest, ShowsWithTheProductNameInItsTitle) {
  FrameWindow frame;
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("KESTRAVON - [No Document]"));
  EXPECT_TRUE(frame.isVisible());
}

}  // namespace
}  // namespace kv::shell

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

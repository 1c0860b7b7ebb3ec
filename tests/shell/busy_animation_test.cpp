// The busy animation's frames: the program's own, the user's checked BMP files
// drawn over them, each animation counting its own frames; and the status bar
// repainting a burst of changes once.
#include "shell/busy_animation.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "platform/qt/qt_event_loop.h"
#include "shell/status_bar.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv::shell {
namespace {

// A 4-bit BMP of 32 x 32 in one colour of its palette (the information header).
std::string FourBitBmp(QRgb colour) {
  QImage image(32, 32, QImage::Format_Indexed8);
  image.setColorCount(16);
  for (int i = 0; i < 16; ++i)
    image.setColor(i, i == 1 ? colour : qRgb(0, 0, 0));
  image.fill(1);
  // Qt writes 8-bit BMPs; the 4-bit file is written by hand.
  std::string bytes;
  auto put16 = [&](unsigned v) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const std::uint32_t row = 16, pixels = row * 32, offset = 14 + 40 + 64;
  bytes += "BM";
  put32(offset + pixels);
  put32(0);
  put32(offset);
  put32(40);
  put32(32);
  put32(32);
  put16(1);
  put16(4);
  put32(0);
  put32(pixels);
  put32(2835);
  put32(2835);
  put32(16);
  put32(0);
  for (int i = 0; i < 16; ++i) {
    const QRgb c = image.color(i);
    bytes += char(qBlue(c));
    bytes += char(qGreen(c));
    bytes += char(qRed(c));
    bytes += char(0);
  }
  bytes.append(pixels, char(0x11));
  return bytes;
}

QRgb CentreOf(const QPixmap& frame) {
  return frame.toImage().pixel(16, 16);
}

class BusyAnimationTest : public ::testing::Test {
 protected:
  BusyAnimationTest() {
    Preferences_SetDirectories(dir.path() + "/", std::string(KV_SOURCE_DIR) + "/data/");
  }
  ~BusyAnimationTest() override { Preferences_SetDirectories(saved_user_, saved_program_); }

  const std::string saved_user_ = Preferences_UserDirectory();
  const std::string saved_program_ = Preferences_ProgramDirectory();
  test::PrefsGuard prefs;
  test::TempDir dir;
};

TEST_F(BusyAnimationTest, TheProgramsFramesTurnAndRest) {
  BusyAnimation animation;
  ASSERT_EQ(animation.frames().size(), 16u);
  EXPECT_NE(animation.frames()[0].toImage(), animation.frames()[4].toImage())
      << "the frames are drawn";
  EXPECT_FALSE(animation.start());
  EXPECT_TRUE(animation.start()) << "running already";
  for (int i = 0; i < 17; ++i)
    animation.advance();
  EXPECT_EQ(animation.frameIndex(), 1) << "wraps at its own count";
  EXPECT_TRUE(animation.stop());
  EXPECT_EQ(animation.frameIndex(), 0);
  EXPECT_FALSE(animation.stop());
}

TEST_F(BusyAnimationTest, UserFramesAreCheckedAndEachAnimationCountsItsOwn) {
  for (int i = 0; i < 20; ++i)
    test::WriteFile(dir.path() + "/f" + std::to_string(i) + ".bmp", FourBitBmp(qRgb(200, 0, 0)));
  // Frame 2 is an 8-bit picture, frame 3 a file cut short: both stay the program's.
  QImage eight(32, 32, QImage::Format_Indexed8);
  eight.setColorCount(2);
  eight.setColor(0, qRgb(0, 200, 0));
  eight.fill(0);
  eight.save(QString::fromStdString(dir.path() + "/f2.bmp"), "BMP");
  std::string cut = FourBitBmp(qRgb(200, 0, 0));
  cut.resize(cut.size() - 10);
  test::WriteFile(dir.path() + "/f3.bmp", cut);

  BusyAnimation builtin;
  ASSERT_EQ(builtin.frames().size(), 16u);
  Prefs().vandrel = dir.path() + "/f%d.bmp";
  Prefs().vandrel_count = 20;
  BusyAnimation custom;
  ASSERT_EQ(custom.frames().size(), 20u);
  EXPECT_EQ(CentreOf(custom.frames()[0]), qRgb(200, 0, 0));
  EXPECT_EQ(CentreOf(custom.frames()[19]), qRgb(200, 0, 0));
  EXPECT_EQ(custom.frames()[2].toImage(), builtin.frames()[2].toImage()) << "8-bit ignored";
  EXPECT_EQ(custom.frames()[3].toImage(), builtin.frames()[3].toImage()) << "short file ignored";

  // The first animation keeps its 16 frames whatever the preferences say now.
  for (int i = 0; i < 18; ++i)
    builtin.advance();
  EXPECT_EQ(builtin.frameIndex(), 2);
  for (int i = 0; i < 18; ++i)
    custom.advance();
  EXPECT_EQ(custom.frameIndex(), 18);

  Prefs().vandrel = dir.path() + "/f%s.bmp";  // not the accepted form: no custom frames
  custom.reloadFrames();
  EXPECT_EQ(custom.frames().size(), 16u);
}

TEST_F(BusyAnimationTest, TheStatusBarRepaintsABurstOnce) {
  // The trailing repaint comes from a timer of the program's loop (its timing is
  // the throttle's own test, on a manual clock).
  platform::QtEventLoop loop;
  platform::setEventLoop(&loop);
  auto bar_owner = std::make_unique<StatusBarWidget>();
  StatusBarWidget& bar = *bar_owner;
  bar.setStatusText("Reading");
  EXPECT_EQ(bar.repaints(), 1);
  for (int i = 0; i <= 100; ++i) {
    bar.setGauge(i);
    bar.setStatusText(QStringLiteral("Reading %1").arg(i));
  }
  EXPECT_EQ(bar.repaints(), 1) << "the burst waits for the interval";
  EXPECT_EQ(bar.statusText(), "Reading 100") << "while the bar holds the newest state";
  EXPECT_EQ(bar.gauge(), 100);
  bar_owner.reset();
  platform::setEventLoop(nullptr);
}

}  // namespace
}  // namespace kv::shell

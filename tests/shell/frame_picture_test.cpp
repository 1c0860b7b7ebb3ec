// Pictures of a frame's menus, toolbar strip and status bar in English and in
// Japanese, compared with reference pictures within a tolerance (fonts are the
// explicit ones of the set-up script; anti-aliasing may differ slightly).
// KV_UPDATE_REFERENCES=1 writes the references again, to be reviewed as images.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>

#include "access/browser_window.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "core/status.h"
#include "shell/frame_window.h"
#include "shell_engine.h"

namespace kv::shell {
namespace {

// The share of pixels whose colour differs by more than a little.
double DifferingShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1.0;
  long differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
          std::abs(qBlue(p) - qBlue(q)) > 48)
        ++differing;
    }
  return double(differing) / (double(a.width()) * a.height());
}

class FramePictureTest : public test::ShellEngineTest {
 protected:
  ~FramePictureTest() override { Preferences_SetDirectories(saved_user_, saved_program_); }

  QImage Picture(bool japanese) {
    Prefs().use_japanese_menu = japanese;
    Prefs().use_japanese_dlgmsg = japanese;
    Preferences_SetDirectories(dir.path() + "/", std::string(KV_SOURCE_DIR) + "/data/");
    BrowserWindow* window = Window_Create();
    FrameWindow frame(window);
    frame.resize(640, 200);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Status_Push(window, 1, japanese ? "\x8e\xf3\x90\x4d\x92\x86" : "Receiving");  // 受信中
    Status_SetRange(window, 0, 100, 4);
    Status_Advance(window, 1);
    RunUntil([] { return false; });  // every pending paint done
    QImage picture = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    Status_Clear(window);
    return picture;
  }

  void Compare(const QImage& picture, const std::string& name) {
    const QString path = QString::fromStdString(std::string(KV_FIXTURES_DIR) + "/shell/" + name);
    if (std::getenv("KV_UPDATE_REFERENCES")) {
      ASSERT_TRUE(picture.save(path)) << name;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference " << name;
    EXPECT_LE(DifferingShare(picture, reference.convertToFormat(QImage::Format_RGB32)), 0.01)
        << name;
  }

  const std::string saved_user_ = Preferences_UserDirectory();
  const std::string saved_program_ = Preferences_ProgramDirectory();
};

TEST_F(FramePictureTest, EnglishAndJapaneseFramesLookAsTheirReferences) {
  const QImage english = Picture(false);
  const QImage japanese = Picture(true);
  Compare(english, "frame_english.png");
  Compare(japanese, "frame_japanese.png");
  EXPECT_GT(DifferingShare(english, japanese), 0.001) << "the two languages differ";
}

}  // namespace
}  // namespace kv::shell

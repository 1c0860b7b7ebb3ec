// The busy animation at the right end of the URL bar: 32 x 32 frames that turn
// ten times a second while the window is busy and rest on the first frame
// otherwise. Each animation keeps its own frames and counts them itself. The
// program's 16 frames are PNG files of its data directory (anim/busy00.png to
// busy15.png); the preferences may name the user's own BMP frames
// (busy_frames.h), which are checked before Qt's reader decodes them, and are
// drawn over the program's frame of the same index modulo 16.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace kv::shell {

class BusyAnimation final : public QWidget {
 public:
  explicit BusyAnimation(QWidget* parent = nullptr);

  // Start returns whether it ran already; Stop whether it ran, and goes back to
  // the first frame.
  bool start();
  bool stop();
  bool running() const { return timer_.isActive(); }
  // One tick of the timer: the next frame.
  void advance();
  // The frames are made again at the next paint (the preferences changed).
  void reloadFrames();

  int frameIndex() const { return index_; }
  // The frames, made now if they are not yet.
  const std::vector<QPixmap>& frames();

  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildFrames();

  std::vector<QPixmap> frames_;
  int index_ = 0;
  QTimer timer_;
};

// The picture of a user's frame file, or a null image when the file is missing,
// too large or fails the checks.
QImage BusyAnimation_ReadUserFrame(const std::string& path);

}  // namespace kv::shell

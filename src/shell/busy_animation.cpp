// The busy animation; see busy_animation.h.
#include "shell/busy_animation.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "platform/files.h"
#include "ui/busy_frames.h"

namespace kv::shell {

namespace {

// The frame side in pixels, matching sizeHint and the fixed size set in the constructor.
constexpr int kSide = 32;

// One of the program's frames on the button face; a missing file leaves the
// face plain, so the animation still has its count of frames.
QPixmap BuiltinFrame(int index, const QColor& face) {
  // The frame is filled with the button face first, so a missing or partly transparent picture
  // leaves a plain face and not garbage.
  QPixmap frame(kSide, kSide);
  frame.fill(face);
  // The index wraps at kBuiltinBusyFrames and is written as two zero-padded digits. For example,
  // with 16 built-in frames, index 17 gives anim/busy01.png.
  const QString path =
      QString::fromStdString(Preferences_ProgramDirectory()) +
      QStringLiteral("anim/busy%1.png").arg(index % kBuiltinBusyFrames, 2, 10, QLatin1Char('0'));
  // A null image (missing or unreadable file) skips the drawing. Otherwise drawImage scales the
  // picture into 32 x 32 whatever its size.
  QImage picture(path);
  if (!picture.isNull()) {
    QPainter painter(&frame);
    painter.drawImage(QRect(0, 0, kSide, kSide), picture);
  }
  return frame;
}

}  // namespace

QImage BusyAnimation_ReadUserFrame(const std::string& path) {
  // The read is bounded by kBusyFrameFileMax, and any status other than kOk, such as too large or
  // missing, yields a null image.
  platform::FileRead file = platform::ReadWholeFile(path, kBusyFrameFileMax);
  if (file.status != platform::FileStatus::kOk) return {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes.data());
  // The raw bytes must pass BusyFrames_CheckBmp before Qt's decoder sees them; a failure yields a
  // null image.
  if (!BusyFrames_CheckBmp({bytes, file.bytes.size()})) return {};
  // The bytes are copied into a QByteArray so that QBuffer can serve them to QImageReader as a
  // read-only device.
  QByteArray data(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAllocationLimit(4);  // megabytes; the checks allow far less
  return reader.read();
}

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  // 100 ms per tick gives ten frames a second.
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
}

// A running timer is left alone (not restarted) and true is returned; otherwise it starts and
// false is returned.
bool BusyAnimation::start() {
  if (timer_.isActive()) return true;
  timer_.start();
  return false;
}

bool BusyAnimation::stop() {
  const bool was_running = timer_.isActive();
  timer_.stop();
  // Going back to index 0 and repainting is what makes a stopped animation rest on its first
  // frame.
  index_ = 0;
  update();
  return was_running;
}

void BusyAnimation::advance() {
  // frames() may build the frames here. With zero frames, the index stays 0 rather than taking a
  // modulo by zero.
  const int count = static_cast<int>(frames().size());
  index_ = count > 0 ? (index_ + 1) % count : 0;
  update();
}

void BusyAnimation::reloadFrames() {
  // The cleared vector makes the next frames() call rebuild from the current preferences. The
  // index is reset because the new count may be smaller.
  frames_.clear();
  index_ = 0;
  update();
}

const std::vector<QPixmap>& BusyAnimation::frames() {
  if (frames_.empty()) BuildFrames();
  return frames_;
}

// Each frame starts as the built-in frame of index modulo the built-in count. A custom frame, when
// it has a file name and decodes, is painted over it; when it fails, the built-in frame remains.
void BusyAnimation::BuildFrames() {
  const Preferences& prefs = Prefs();
  const int count = BusyFrames_Count(prefs);
  const bool custom = BusyFrames_HasCustom(prefs);
  const QColor face = palette().color(QPalette::Button);
  frames_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    QPixmap frame = BuiltinFrame(i, face);
    if (custom) {
      if (std::optional<std::string> name = BusyFrames_FileName(prefs.vandrel, i)) {
        QImage picture = BusyAnimation_ReadUserFrame(*name);
        if (!picture.isNull()) {
          QPainter painter(&frame);
          painter.drawImage(QRect(0, 0, kSide, kSide), picture);
        }
      }
    }
    frames_.push_back(std::move(frame));
  }
}

void BusyAnimation::paintEvent(QPaintEvent*) {
  const std::vector<QPixmap>& all = frames();
  if (all.empty()) return;
  QPainter painter(this);
  // The modulo keeps the index inside the vector even if it was set while a larger set of frames
  // existed.
  painter.drawPixmap(0, 0, all[static_cast<std::size_t>(index_) % all.size()]);
}

}  // namespace kv::shell

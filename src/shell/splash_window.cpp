// The splash window; see splash_window.h.
#include "shell/splash_window.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace kv::shell {

namespace {

// The fixed size, also used to centre the window on the screen.
constexpr QSize kSplashSize(420, 240);

// A kestrel in flight, drawn with a few curves so that no picture file is needed.
void PaintBird(QPainter& p, QPointF at, qreal scale, const QColor& colour) {
  QPainterPath bird;
  // Each wing runs out from `at` and curves back to it, then an ellipse centred just up and left
  // of `at` forms the body. At scale 1 the wingtips lie 220 px apart.
  bird.moveTo(at);
  bird.cubicTo(at + QPointF(-40, -30) * scale, at + QPointF(-80, -20) * scale,
               at + QPointF(-110, 10) * scale);
  bird.cubicTo(at + QPointF(-70, -5) * scale, at + QPointF(-30, 5) * scale, at);
  bird.cubicTo(at + QPointF(40, -30) * scale, at + QPointF(80, -20) * scale,
               at + QPointF(110, 10) * scale);
  bird.cubicTo(at + QPointF(70, -5) * scale, at + QPointF(30, 5) * scale, at);
  bird.addEllipse(at + QPointF(-6, -4) * scale, 12 * scale, 22 * scale);
  p.fillPath(bird, colour);
}

}  // namespace

SplashWindow::SplashWindow() {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  // Closing the splash never quits the program, and the close deletes it.
  setAttribute(Qt::WA_QuitOnClose, false);
  setAttribute(Qt::WA_DeleteOnClose, true);
  setFixedSize(kSplashSize);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the primary screen; with no screen the window keeps its default position.
    move(screen->geometry().center() - rect().center());
  }
  // The id is kept so that the destructor can stop a timer still pending.
  timer_ = platform::eventLoop().startTimer(platform::Millis{kSplashMillis},
                                            platform::TimerKind::OneShot,
                                            [this](platform::TimerId) { onTimer(); });
}

SplashWindow::~SplashWindow() {
  // A `timer_` of 0 means nothing is pending; the loop is checked because the splash may outlive
  // it.
  if (timer_ != 0 && platform::hasEventLoop()) platform::eventLoop().stopTimer(timer_);
}

void SplashWindow::onTimer() {
  // The one-shot timer has fired, so its id is cleared before close() can run the destructor.
  timer_ = 0;
  if (picture_ == 0) {
    // The first expiry only: the second picture for as long again.
    picture_ = 1;
    // Repaints with the second picture's colours, bird size and tagline.
    update();
    timer_ = platform::eventLoop().startTimer(platform::Millis{kSplashMillis},
                                              platform::TimerKind::OneShot,
                                              [this](platform::TimerId) { onTimer(); });
    return;
  }
  // The second expiry closes the window, and WA_DeleteOnClose deletes it.
  close();
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height());
  if (picture_ == 0) {
    sky.setColorAt(0, QColor(38, 76, 140));
    sky.setColorAt(1, QColor(214, 160, 90));
  } else {
    sky.setColorAt(0, QColor(20, 40, 90));
    sky.setColorAt(1, QColor(110, 60, 120));
  }
  p.fillRect(rect(), sky);
  // The bird sits centred, 38% of the way down, at 70% size in the second picture.
  PaintBird(p, QPointF(width() * 0.5, height() * 0.38), picture_ == 0 ? 1.0 : 0.7,
            QColor(60, 35, 20));
  QFont title = font();
  title.setPointSize(26);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  // At height 240 the title band runs from y 140 to 184, centred across the width.
  p.drawText(QRect(0, height() * 2 / 3 - 20, width(), 44), Qt::AlignCenter,
             QStringLiteral("KESTRAVON"));
  QFont line = font();
  line.setPointSize(10);
  p.setFont(line);
  // The tagline sits in a band 40 px above the bottom, English in the first picture and Japanese
  // in the second.
  p.drawText(QRect(0, height() - 40, width(), 24), Qt::AlignCenter,
             picture_ == 0 ? QStringLiteral("A web browser for English and Japanese readers")
                           : QString::fromUtf8("英語と日本語のためのウェブブラウザ"));
}

SplashWindow* SplashWindow_Show() {
  auto* splash = new SplashWindow;
  splash->show();
  return splash;
}

}  // namespace kv::shell

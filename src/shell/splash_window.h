// The splash window shown at start-up: the product's first picture for 3000 ms,
// then its second picture for another 3000 ms, then nothing. It takes no part in
// the program's work and never keeps the program alive.
#pragma once

#include <QWidget>

#include "platform/event_loop.h"

namespace kv::shell {

inline constexpr int kSplashMillis = 3000;

class SplashWindow final : public QWidget {
 public:
  SplashWindow();
  ~SplashWindow() override;
  // 0: the first picture, 1: the second.
  int picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onTimer();

  int picture_ = 0;
  platform::TimerId timer_ = 0;
};

// Shows a splash that deletes itself when its time is up; its timers run on the
// program's event loop.
SplashWindow* SplashWindow_Show();

}  // namespace kv::shell

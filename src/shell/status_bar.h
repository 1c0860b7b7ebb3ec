// The status bar of a frame: a sunken text pane with the window's status text
// and a sunken gauge box with its progress, painted by the bar itself. What it
// shows changes as often as a load reports; it repaints through a throttle, so a
// fast load repaints it a few times a second at most while the newest text and
// percentage are always what it holds.
#pragma once

#include <QStatusBar>
#include <QString>

#include "ui/status_throttle.h"

namespace kv::shell {

class StatusBarWidget final : public QStatusBar {
 public:
  explicit StatusBarWidget(QWidget* parent = nullptr);

  void setStatusText(const QString& text);
  // 0..100, or -1 for no gauge.
  void setGauge(int percent);

  QString statusText() const { return text_; }
  int gauge() const { return percent_; }
  // How many repaints the bar asked for (each change shown).
  int repaints() const { return throttle_.paints(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextBox() const;
  QRect GaugeBox() const;

  QString text_;
  int percent_ = -1;
  StatusThrottle throttle_;
};

}  // namespace kv::shell

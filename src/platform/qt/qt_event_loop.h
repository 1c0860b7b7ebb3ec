// The browser's event loop: the EventLoop interface on top of Qt's own loop.
//
// Posted messages are Qt events (QCoreApplication::postEvent is thread-safe),
// timers are QTimers, watches are QSocketNotifiers, and the idle handler runs from
// a zero-interval QTimer that is armed only while requestIdle() says there is work.
// Because Qt's nested loops (modal dialogs, menus) serve timers too, idle work goes
// on while a dialog is open; when there is none the timer is stopped and the
// program sleeps in Qt's own wait.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <map>
#include <memory>

#include "platform/event_loop.h"

class QSocketNotifier;

namespace kv::platform {

class QtEventLoop final : public QObject, public EventLoop {
 public:
  // Needs a QCoreApplication (or QApplication) to exist for its whole life.
  QtEventLoop();
  ~QtEventLoop() override;

  TargetId addTarget(MessageHandler handler) override;
  void removeTarget(TargetId target) override;
  void post(TargetId target, const Message& message) override;

  TimerId startTimer(Millis interval, TimerKind kind, TimerHandler handler) override;
  void stopTimer(TimerId timer) override;

  WatchId watchFd(int fd, unsigned events, FdHandler handler) override;
  void setWatchEvents(WatchId watch, unsigned events) override;
  void unwatchFd(WatchId watch) override;

  bool inputWaiting() override;
  void setIdleHandler(IdleHandler handler) override;
  void requestIdle() override;

  int run() override;
  void quit(int exit_code) override;

  // True while the zero-interval idle timer is armed; an idle program has it off.
  bool idleArmed() const;
  std::size_t activeTimers() const { return timers_.size(); }

 protected:
  bool event(QEvent* event) override;

 private:
  struct Watch {
    int fd;
    unsigned events;
    std::shared_ptr<FdHandler> handler;
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
  };
  struct Timer {
    std::unique_ptr<QTimer> qtimer;
    std::shared_ptr<TimerHandler> handler;
  };

  void onIdleTimer();
  void onReady(WatchId id, unsigned which);
  void applyWatchEvents(Watch& watch);

  std::map<TargetId, std::shared_ptr<MessageHandler>> targets_;
  std::map<TimerId, Timer> timers_;
  std::map<WatchId, Watch> watches_;
  std::uint32_t next_id_ = 1;
  std::atomic<int> posted_pending_{0};

  IdleHandler idle_;
  QTimer idle_timer_;
  Millis slice_start_{0};
};

}  // namespace kv::platform

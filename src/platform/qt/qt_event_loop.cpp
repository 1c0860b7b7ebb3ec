// Qt implementation of the event loop; see qt_event_loop.h.
#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

namespace kv::platform {

namespace {

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
 public:
  MessageEvent(TargetId target, const Message& message)
      : QEvent(kMessageEventType), target(target), message(message) {}
  TargetId target;
  Message message;
};

// How long idle work may run back to back, when asked through inputWaiting(),
// before the loop is given the chance to look for input it cannot see from here.
constexpr Millis kIdleSlice{10};

}  // namespace

QtEventLoop::QtEventLoop() {
  idle_timer_.setInterval(0);
  idle_timer_.setSingleShot(false);
  QObject::connect(&idle_timer_, &QTimer::timeout, this, [this] { onIdleTimer(); });
}

QtEventLoop::~QtEventLoop() {
  // Events still queued for this object are discarded by Qt when it is destroyed.
  watches_.clear();
  timers_.clear();
}

TargetId QtEventLoop::addTarget(MessageHandler handler) {
  TargetId id = next_id_++;
  targets_[id] = std::make_shared<MessageHandler>(std::move(handler));
  return id;
}

void QtEventLoop::removeTarget(TargetId target) {
  targets_.erase(target);
}

void QtEventLoop::post(TargetId target, const Message& message) {
  ++posted_pending_;
  QCoreApplication::postEvent(this, new MessageEvent(target, message));
}

bool QtEventLoop::event(QEvent* event) {
  if (event->type() != kMessageEventType) return QObject::event(event);
  auto* m = static_cast<MessageEvent*>(event);
  --posted_pending_;
  slice_start_ = clock().now();
  auto it = targets_.find(m->target);
  if (it != targets_.end()) {
    auto handler = it->second;
    (*handler)(m->message);
  }
  return true;
}

TimerId QtEventLoop::startTimer(Millis interval, TimerKind kind, TimerHandler handler) {
  TimerId id = next_id_++;
  Timer timer{std::make_unique<QTimer>(), std::make_shared<TimerHandler>(std::move(handler))};
  timer.qtimer->setSingleShot(kind == TimerKind::OneShot);
  timer.qtimer->setInterval(static_cast<int>(std::max<Millis::rep>(0, interval.count())));
  QObject::connect(timer.qtimer.get(), &QTimer::timeout, this, [this, id] {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    auto handler = it->second.handler;
    if (!it->second.qtimer->isSingleShot()) {
      (*handler)(id);
      return;
    }
    // Forget a one-shot timer before its handler runs, as the poll loop does; the
    // QTimer itself is deleted later because we are inside its signal.
    it->second.qtimer.release()->deleteLater();
    timers_.erase(it);
    (*handler)(id);
  });
  timer.qtimer->start();
  timers_.emplace(id, std::move(timer));
  return id;
}

void QtEventLoop::stopTimer(TimerId timer) {
  auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  it->second.qtimer->stop();
  // The handler may be stopping its own timer from inside the timeout signal.
  it->second.qtimer.release()->deleteLater();
  timers_.erase(it);
}

WatchId QtEventLoop::watchFd(int fd, unsigned events, FdHandler handler) {
  WatchId id = next_id_++;
  Watch& watch = watches_[id];
  watch.fd = fd;
  watch.events = 0;
  watch.handler = std::make_shared<FdHandler>(std::move(handler));
  watch.read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  watch.write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  QObject::connect(watch.read.get(), &QSocketNotifier::activated, this,
                   [this, id] { onReady(id, kFdRead); });
  QObject::connect(watch.write.get(), &QSocketNotifier::activated, this,
                   [this, id] { onReady(id, kFdWrite); });
  watch.events = events;
  applyWatchEvents(watch);
  return id;
}

void QtEventLoop::applyWatchEvents(Watch& watch) {
  watch.read->setEnabled((watch.events & kFdRead) != 0);
  watch.write->setEnabled((watch.events & kFdWrite) != 0);
}

void QtEventLoop::setWatchEvents(WatchId id, unsigned events) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  it->second.events = events;
  applyWatchEvents(it->second);
}

void QtEventLoop::unwatchFd(WatchId id) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  // The notifiers may be the ones whose signal is running now.
  it->second.read->setEnabled(false);
  it->second.write->setEnabled(false);
  it->second.read.release()->deleteLater();
  it->second.write.release()->deleteLater();
  watches_.erase(it);
}

void QtEventLoop::onReady(WatchId id, unsigned which) {
  auto it = watches_.find(id);
  if (it == watches_.end() || (it->second.events & which) == 0) return;
  slice_start_ = clock().now();
  auto handler = it->second.handler;
  (*handler)(it->second.fd, which);
}

bool QtEventLoop::inputWaiting() {
  // Qt does not tell whether window-system input is queued, so besides our own
  // posted messages a time slice stands in for it: after kIdleSlice of idle work
  // the answer is "yes", and the caller returns to Qt's loop.
  return posted_pending_.load() > 0 || clock().now() - slice_start_ >= kIdleSlice;
}

void QtEventLoop::setIdleHandler(IdleHandler handler) {
  idle_ = std::move(handler);
}

void QtEventLoop::requestIdle() {
  if (idle_ && !idle_timer_.isActive()) idle_timer_.start();
}

bool QtEventLoop::idleArmed() const {
  return idle_timer_.isActive();
}

void QtEventLoop::onIdleTimer() {
  slice_start_ = clock().now();
  // Keep the timer running while the handler runs: a nested loop inside it (a
  // modal dialog) may stop it, and the answer of this call decides in the end.
  bool more = idle_ && idle_();
  if (more) {
    if (!idle_timer_.isActive()) idle_timer_.start();
  } else {
    idle_timer_.stop();
  }
}

int QtEventLoop::run() {
  return QCoreApplication::exec();
}

void QtEventLoop::quit(int exit_code) {
  QCoreApplication::exit(exit_code);
}

}  // namespace kv::platform

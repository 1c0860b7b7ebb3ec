// The program's frames; see frames.h.
#include "shell/frames.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/error.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "platform/event_loop.h"
#include "shell/frame_window.h"
#include "shell/navigation_window.h"
#include "shell/startup_shell.h"

namespace kv::shell {

namespace {

struct FrameRegistry {
  std::vector<FrameWindow*> frames;  // every live frame, in no particular order
  QPointer<FrameWindow> last_active;
  bool first_placed = false;  // the stored position has been used by a frame
  bool exiting = false;
  int disables = 0;
  bool lock = false;
};

FrameRegistry& Registry() {
  static FrameRegistry registry;
  return registry;
}

void ApplyEnabled(bool enabled) {
  for (FrameWindow* frame : Registry().frames)
    frame->setEnabled(enabled);
}

}  // namespace

FrameWindow* Shell_OpenWindow(const std::string& url) {
  BrowserWindow* window = Window_Create();
  if (!window) return nullptr;
  auto* frame = new FrameWindow(window);
  frame->setAttribute(Qt::WA_DeleteOnClose, true);
  const Preferences& prefs = Prefs();
  frame->resize(prefs.window_width, prefs.window_height);
  // Only the first frame of a run takes the stored position; later ones are
  // placed by the window system, so they do not cover the first exactly.
  FrameRegistry& registry = Registry();
  const bool first = !registry.first_placed;
  registry.first_placed = true;
  if (first && prefs.window_x >= 0) frame->move(prefs.window_x, prefs.window_y);
  if (first && prefs.maximized)
    frame->showMaximized();
  else
    frame->show();
  // The frame shows before the load starts, so what the load reports lands in
  // its own Errors log.
  Error_ShowPending(window);
  if (!url.empty()) {
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window, url, std::move(options));
  }
  return frame;
}

void Shell_FrameCreated(FrameWindow* frame) {
  Registry().frames.push_back(frame);
  if (Registry().disables > 0) frame->setEnabled(false);
}

void Shell_FrameGone(FrameWindow* frame) {
  auto& frames = Registry().frames;
  frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
}

std::vector<FrameWindow*> Shell_Frames() {
  std::vector<FrameWindow*> out;
  for (BrowserWindow* window : Window_List())
    if (FrameWindow* frame = Shell_FrameOf(window)) out.push_back(frame);
  return out;
}

FrameWindow* Shell_FrameOf(BrowserWindow* window) {
  if (!Window_Exists(window)) return nullptr;
  for (FrameWindow* frame : Registry().frames)
    if (frame->window() == window) return frame;
  return nullptr;
}

FrameWindow* Shell_ActiveFrame() {
  FrameRegistry& registry = Registry();
  if (registry.last_active && registry.last_active->window()) return registry.last_active;
  std::vector<FrameWindow*> frames = Shell_Frames();
  return frames.empty() ? nullptr : frames.front();
}

void Shell_FrameActivated(FrameWindow* frame) {
  Registry().last_active = frame;
}

bool Shell_Exiting() {
  return Registry().exiting;
}

void Shell_SavePlacement(const FrameWindow& frame) {
  if (frame.isMinimized() || Preferences_FilePath().empty()) return;
  Preferences_SaveFramePlacement(Preferences_FilePath(), FrameWindow_Placement(frame));
}

void Shell_EndWindows() {
  FrameRegistry& registry = Registry();
  if (registry.exiting) return;
  registry.exiting = true;
  // The placement of the frame the user used last is what the next run opens with.
  if (FrameWindow* active = Shell_ActiveFrame()) Shell_SavePlacement(*active);
  // Every window goes, first in the list first; a frame takes its record along.
  for (BrowserWindow* window : Window_List()) {
    if (!Window_Exists(window)) continue;
    if (FrameWindow* frame = Shell_FrameOf(window))
      frame->close();
    else
      Window_Destroy(window);
  }
  NavigationWindow_CloseAll();
  registry.exiting = false;
  registry.first_placed = false;
}

void Shell_Exit() {
  Shell_EndWindows();
  // The global history is written by the shut-down that follows the main loop.
  if (platform::hasEventLoop()) platform::eventLoop().quit(0);
}

namespace {
std::function<bool()>& ExitQuestion() {
  static std::function<bool()> ask;
  return ask;
}
}  // namespace

void Shell_SetExitQuestion(std::function<bool()> ask) {
  ExitQuestion() = std::move(ask);
}

bool Shell_AskExit() {
  // Every window is disabled while the question shows.
  Shell_EnableAll(false, false);
  bool yes = false;
  if (ExitQuestion()) {
    yes = ExitQuestion()();
  } else {
    const bool japanese = Prefs().use_japanese_dlgmsg;
    QMessageBox box(QMessageBox::Question, QStringLiteral("KESTRAVON"),
                    japanese ? QStringLiteral("本当に終了しますか?")
                             : QStringLiteral("Are you sure you want to exit?"),
                    QMessageBox::Yes | QMessageBox::No);
    yes = box.exec() == QMessageBox::Yes;
  }
  Shell_EnableAll(true, false);
  return yes;
}

bool Shell_EnableAll(bool enable, bool lock) {
  FrameRegistry& registry = Registry();
  if (!enable) {
    if (lock) {
      if (registry.lock) {
        QApplication::beep();
        return false;
      }
      registry.lock = true;
    }
    if (registry.disables++ == 0) ApplyEnabled(false);
    return true;
  }
  if (lock) registry.lock = false;
  if (registry.disables > 0 && --registry.disables == 0) ApplyEnabled(true);
  return true;
}

bool Shell_FramesDisabled() {
  return Registry().disables > 0;
}

bool Shell_ModalLockHeld() {
  return Registry().lock;
}

void Shell_InstallModalGuard() {
  Async_SetModalGuard({[](BrowserWindow*) { Shell_EnableAll(false, false); },
                       [](BrowserWindow*) { Shell_EnableAll(true, false); }});
}

}  // namespace kv::shell

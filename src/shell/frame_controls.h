// The controls around a frame's document: the menu bar built from the command
// table (with the custom URL menu), the toolbar strip (URL bar and buttons) and
// the status bar. Every menu item, shortcut and button goes to the one
// dispatcher with its command id; every action and button takes its enabled
// state from the one enabling function, recomputed whenever what it reads
// changes (a load starts or ends, the focus moves, the clipboard changes, a menu
// opens), since Qt fires a shortcut without asking first.
//
// The controls carry out the commands that are theirs (Open URL, Open Local,
// View Source, History, Hotlist, Help, and Cut, Copy, Paste and Select All in a
// field of the strip); the document's own commands (Find, Save As, Copy of the
// selection, New Window, Close, Exit, ...) go to the frame's CommandTarget, and
// stay disabled while the frame has none for them.
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/command_run.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;
class QWidget;

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class PromptDialog;
class StatusBarWidget;
class UrlBar;
class ViewSourceDialog;

// What the controls need from the program: opening a window on a URL (Shift+Enter
// in the URL field). Unset: such requests load into the same window.
struct FrameControlHooks {
  std::function<void(const std::string& url, const std::optional<std::string>& referer)>
      open_window;
};
void FrameControls_SetHooks(FrameControlHooks hooks);

class FrameControls final : public QObject, public CommandTarget {
 public:
  // Builds the bars into `frame`. `frame_actions` carries the document's commands
  // (may be null).
  FrameControls(QMainWindow& frame, BrowserWindow* window, CommandTarget* frame_actions);
  ~FrameControls() override;

  void setFrameActions(CommandTarget* frame_actions);
  // The window record goes.
  void windowDestroyed();

  // The enabled states (and Back/Forward) follow the window again.
  void refreshCommands();
  // The URL field shows the window's address again, then the commands.
  void refreshAddress();
  // The same after a load, except while the user is typing in the field.
  void refreshAfterLoad();
  // From the status stack.
  void showStatusText();
  void showGauge(int percent);
  void setBusy(bool busy);
  // Around a message box: the animation stops (true when it ran) and goes on again
  // only when it ran before.
  bool stopAnimation();
  void restoreAnimation(bool was_running);

  // Dispatches one command id as a menu item, shortcut or button does.
  CommandOutcome run(int id);
  CommandState state() const;

  QAction* action(CommandId id) const;
  QToolButton* button(CommandId id) const;
  QMenu* customUrlMenu() const { return custom_menu_; }
  StatusBarWidget* statusBar() const { return status_; }
  UrlBar* urlBar() const { return url_bar_; }
  QWidget* strip() const { return strip_; }
  // The dialog each command opened last, while it is open (tests).
  PromptDialog* promptDialog() const;
  QFileDialog* openLocalDialog() const;
  ViewSourceDialog* viewSourceDialog() const;

  // CommandTarget.
  bool Carries(CommandId id) const override;
  void Carry(CommandId id) override;

 private:
  void BuildMenus();
  void BuildStrip();
  QAction* MakeAction(const CommandInfo& info);
  void ShowHelp(int id);
  QWidget* FocusedStripEdit() const;

  QMainWindow& frame_;
  BrowserWindow* window_;
  CommandTarget* frame_actions_;
  std::map<int, QAction*> actions_;
  std::map<int, QToolButton*> buttons_;
  QMenu* custom_menu_ = nullptr;
  StatusBarWidget* status_ = nullptr;
  UrlBar* url_bar_ = nullptr;
  QWidget* strip_ = nullptr;
  // Whether the clipboard holds text, asked when it changes: asking another
  // program's clipboard is a round trip, too slow for every focus change.
  bool clipboard_text_ = false;
  QPointer<PromptDialog> prompt_;
  QPointer<QFileDialog> open_local_;
  QPointer<ViewSourceDialog> view_source_;
};

}  // namespace kv::shell

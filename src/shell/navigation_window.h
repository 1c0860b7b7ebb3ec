// The Hotlist and History windows: modeless, at most one of each, a list of the
// entries (newest first), the selected entry's URL below it and the buttons Delete,
// Edit..., Move Up, Move Down (hotlist only), Export..., Close and Go To. What they
// list and what each button does is the engine's NavWindowModel; these are its
// widgets. The windows refill themselves whenever their table changes.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "navigation/nav_window_model.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class HotlistEditDialog;

// What the windows need of the frames, filled by whoever has them. The defaults:
// the newest window, raised when it has a frame; a file dialog; a warning box.
struct NavigationWindowHooks {
  // The window Go To loads into (the frame last activated); null: none.
  std::function<BrowserWindow*()> target;
  std::function<void(BrowserWindow*)> bring_to_front;
  // The top-most frame, which shows an exported file.
  std::function<BrowserWindow*()> top_frame;
  // The file an export goes to (engine bytes), or nullopt when the user cancelled.
  std::function<std::optional<std::string>(QWidget* owner, const QString& title)> export_path;
  std::function<void(QWidget* owner, const QString& text)> warn;
};
void NavigationWindow_SetHooks(NavigationWindowHooks hooks);

class NavigationWindow final : public QDialog {
 public:
  explicit NavigationWindow(NavWindowMode mode);
  ~NavigationWindow() override;

  NavWindowModel& model() { return model_; }
  QListWidget* list() const { return list_; }
  QString statusText() const;
  QPushButton* goToButton() const { return go_to_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* moveUpButton() const { return move_up_; }
  QPushButton* moveDownButton() const { return move_down_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* closeButton() const { return close_; }
  HotlistEditDialog* editDialog() const { return edit_dialog_; }

  // Reads the table again, keeping the selection and the scroll position.
  void refill();
  // Close, Escape and the title bar's close button: the place on the screen is
  // remembered and the window goes.
  void reject() override;
  // Go To, as Enter does.
  void accept() override;

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  friend class HotlistEditDialog;
  void showSelection();
  void goTo();
  void deleteEntry();
  void editEntry();
  void editClosed(bool ok);
  void exportList();

  NavWindowModel model_;
  int watch_ = 0;
  QPoint remembered_;
  QWidget* body_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* move_up_ = nullptr;
  QPushButton* move_down_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* go_to_ = nullptr;
  HotlistEditDialog* edit_dialog_ = nullptr;
};

// Edit Hotlist Entry: the title and the URL of the selected entry, modeless over
// the Hotlist window, whose list and buttons it disables while it is open. OK with
// a URL that another entry holds says so and stays open.
class HotlistEditDialog final : public QDialog {
 public:
  HotlistEditDialog(NavigationWindow* owner, const HotlistEntry& entry);

  QLineEdit* titleField() const { return title_; }
  QLineEdit* urlField() const { return url_; }
  QString message() const;

  void accept() override;
  void reject() override;

 private:
  NavigationWindow* owner_;
  HotlistEntry original_;
  bool closed_ = false;
  QLineEdit* title_ = nullptr;
  QLineEdit* url_ = nullptr;
  QLabel* message_ = nullptr;
};

// Opens the window of a mode, or brings the open one to the front (its Edit dialog,
// when one is open).
NavigationWindow* NavigationWindow_Open(NavWindowMode mode);
// The open window of a mode, or null.
NavigationWindow* NavigationWindow_Find(NavWindowMode mode);
// Closes both (the program ends).
void NavigationWindow_CloseAll();

}  // namespace kv::shell

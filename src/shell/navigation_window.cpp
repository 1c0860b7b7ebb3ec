// The Hotlist and History windows; see navigation_window.h.
#include "shell/navigation_window.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>
#include <array>
#include <limits>

#include "access/browser_window.h"
#include "access/window_frame.h"
#include "access/window_load.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "navigation/global_history.h"
#include "shell/engine_text.h"

namespace kv::shell {

namespace {

// A text of the dialogs in English and Japanese (UTF-8). Japanese mnemonics are
// written "(", 0x1E, the Latin letter, 0x1F, a half-width katakana letter, ")".
struct DialogText {
  const char* english;
  const char* japanese;
};

// Picks the language from the preference at each call. For Japanese, the expression replaces each
// run of 0x1E, a letter, 0x1F and one more character with '&' and the letter, so "(\x1eD\x1f" plus
// a katakana and ")" becomes "(&D)".
QString Text(const DialogText& text) {
  if (!Prefs().use_japanese_dlgmsg) return QString::fromUtf8(text.english);
  // Qt marks the mnemonic letter with '&'; the katakana letter is not shown.
  static const QRegularExpression mnemonic(QStringLiteral("\\x{1e}(.)\\x{1f}."));
  return QString::fromUtf8(text.japanese).replace(mnemonic, QStringLiteral("&\\1"));
}

// Uses the same language choice for the program's shared messages, which are converted with
// ProgramText_ToQString rather than read as UTF-8.
QString PairText(MessagePair pair) {
  return ProgramText_ToQString(Messages_Pair(pair, Prefs().use_japanese_dlgmsg));
}

constexpr DialogText kHotlistCaption{"Hotlist", "ホットリスト"};
constexpr DialogText kHistoryCaption{"History", "ヒストリ"};
// The literal is split after \x1e because D is a hex digit and \x1eD would be read as one escape.
// kEdit and kClose are split for the same reason; U, W, X and G are not hex digits, so those need
// no split.
constexpr DialogText kDelete{"&Delete",
                             "削除(\x1e"
                             "D\x1fｻ)"};
constexpr DialogText kEdit{"&Edit...",
                           "編集(\x1e"
                           "E\x1fﾍ)..."};
constexpr DialogText kMoveUp{"Move &Up", "上へ(\x1eU\x1fｳ)"};
constexpr DialogText kMoveDown{"Move Do&wn", "下へ(\x1eW\x1fｼ)"};
constexpr DialogText kExport{"E&xport...", "保存(\x1eX\x1fﾎ)..."};
constexpr DialogText kClose{"Close",
                            "閉じる(\x1e"
                            "C\x1fﾄ)"};
constexpr DialogText kGoTo{"&Go To", "ジャンプ(\x1eG\x1fｼ)"};
constexpr DialogText kExportHistory{"Export History", "ヒストリの保存"};
constexpr DialogText kExportHotlist{"Export Hotlist", "ホットリストの保存"};
constexpr DialogText kNoTarget{"If Window is icon, Please Active.",
                               "ウィンドウがアイコン化状態の場合はアクティブ化してください."};
constexpr DialogText kEditCaption{"Edit Hotlist Entry", "ホットリストタイトルの編集"};
constexpr DialogText kTitleLabel{"&Title:", "タイトル(\x1eT\x1fﾀ):"};
constexpr DialogText kUrlLabel{"&URL:", "URL(\x1eU\x1fﾕ):"};
constexpr DialogText kOk{"OK", "OK"};
constexpr DialogText kCancel{"Cancel", "キャンセル"};

// One hook set for the whole process, empty until NavigationWindow_SetHooks fills it.
NavigationWindowHooks& Hooks() {
  static NavigationWindowHooks hooks;
  return hooks;
}

// Holds at most one Hotlist and one History window, at the index Slot gives. NavigationWindow_Open
// fills an entry and the window's destructor clears it.
std::array<NavigationWindow*, 2>& Open() {
  static std::array<NavigationWindow*, 2> open{};
  return open;
}

// Any mode other than kHotlist maps to slot 1.
std::size_t Slot(NavWindowMode mode) {
  return mode == NavWindowMode::kHotlist ? 0 : 1;
}

// The first window of Window_List, or null when the list is empty.
BrowserWindow* NewestWindow() {
  std::vector<BrowserWindow*> windows = Window_List();
  return windows.empty() ? nullptr : windows.front();
}

// A window that no longer exists, or whose frame is not a QWidget, is left alone. A minimised
// frame is restored before it is raised.
void RaiseFrame(BrowserWindow* window) {
  if (!Window_Exists(window)) return;
  if (auto* frame = dynamic_cast<QWidget*>(window->frame)) {
    frame->showNormal();
    frame->raise();
    frame->activateWindow();
  }
}

// An empty path from the dialog means the user cancelled. Otherwise the path is turned into bytes
// with QFile::encodeName.
std::optional<std::string> AskExportPath(QWidget* owner, const QString& title) {
  const QString path =
      QFileDialog::getSaveFileName(owner, title, QString(), QStringLiteral("HTML (*.htm *.html)"));
  if (path.isEmpty()) return std::nullopt;
  return QFile::encodeName(path).toStdString();
}

void Warn(QWidget* owner, const QString& text) {
  QMessageBox::warning(owner, QStringLiteral("KESTRAVON"), text);
}

// With auto-default off, a focused button does not take over Enter, so Enter reaches the default
// button (Go To).
QPushButton* Button(const DialogText& text, QWidget* parent) {
  auto* button = new QPushButton(Text(text), parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Each hook left empty gets its default, so a caller can replace only some of them. The new set
// replaces the previous one whole.
void NavigationWindow_SetHooks(NavigationWindowHooks hooks) {
  if (!hooks.target) hooks.target = NewestWindow;
  if (!hooks.bring_to_front) hooks.bring_to_front = RaiseFrame;
  if (!hooks.top_frame) hooks.top_frame = NewestWindow;
  if (!hooks.export_path) hooks.export_path = AskExportPath;
  if (!hooks.warn) hooks.warn = Warn;
  Hooks() = std::move(hooks);
}

NavigationWindow::NavigationWindow(NavWindowMode mode) : model_(mode) {
  // The first window to find no target hook installs all the defaults.
  if (!Hooks().target) NavigationWindow_SetHooks({});
  const bool hotlist = mode == NavWindowMode::kHotlist;
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(Text(hotlist ? kHotlistCaption : kHistoryCaption));

  body_ = new QWidget(this);
  list_ = new QListWidget(body_);
  status_ = new QLabel(body_);
  status_->setTextFormat(Qt::PlainText);
  delete_ = Button(kDelete, body_);
  edit_ = Button(kEdit, body_);
  move_up_ = Button(kMoveUp, body_);
  move_down_ = Button(kMoveDown, body_);
  export_ = Button(kExport, body_);
  close_ = Button(kClose, body_);
  go_to_ = Button(kGoTo, body_);
  // Enter goes to the selected entry.
  go_to_->setDefault(true);
  // The History window has no Edit or Move: its entries are visits.
  edit_->setVisible(hotlist);
  move_up_->setVisible(hotlist);
  move_down_->setVisible(hotlist);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {delete_, edit_, move_up_, move_down_, export_, close_, go_to_})
    buttons->addWidget(b);
  auto* column = new QVBoxLayout(body_);
  column->addWidget(list_);
  column->addWidget(status_);
  column->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body_);

  // Keeps the model's selection in step with the list's current row, then updates the status text
  // and the button states.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    model_.Select(row);
    showSelection();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { goTo(); });
  connect(go_to_, &QPushButton::clicked, this, [this] { goTo(); });
  connect(delete_, &QPushButton::clicked, this, [this] { deleteEntry(); });
  connect(edit_, &QPushButton::clicked, this, [this] { editEntry(); });
  // Moving reorders the model. refill rebuilds the rows so they match the new order and selection.
  connect(move_up_, &QPushButton::clicked, this, [this] {
    model_.MoveSelected(-1);
    refill();
  });
  connect(move_down_, &QPushButton::clicked, this, [this] {
    model_.MoveSelected(1);
    refill();
  });
  connect(export_, &QPushButton::clicked, this, [this] { exportList(); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });

  auto refresh = [this] { refill(); };
  // Refills this window whenever the hotlist or the history changes. The destructor drops the
  // handle with the matching Unwatch.
  watch_ = hotlist ? Hotlist_Watch(refresh) : GlobalHistory_Watch(refresh);

  // Row 0 is selected in the model before the first fill, so the list opens with its first row
  // current.
  model_.Select(0);
  refill();
  // Without a saved position the dialog stays where Qt placed it. remembered_ starts from that
  // spot, so closing without moving still saves a position.
  if (std::optional<NavWindowPosition> place = NavWindow_SavedPosition(mode)) {
    move(place->x, place->y);
  }
  remembered_ = pos();
}

NavigationWindow::~NavigationWindow() {
  if (model_.Mode() == NavWindowMode::kHotlist) {
    Hotlist_Unwatch(watch_);
  } else {
    GlobalHistory_Unwatch(watch_);
  }
  // The slot is cleared only while it still points at this window.
  NavigationWindow*& slot = Open()[Slot(model_.Mode())];
  if (slot == this) slot = nullptr;
}

QString NavigationWindow::statusText() const {
  return status_->text();
}

// The scroll value is read before clear. Blocking the list's signals stops clear and setCurrentRow
// from calling model_.Select with passing rows such as -1. The scroll value is then restored and
// the status and buttons are redrawn once.
void NavigationWindow::refill() {
  model_.Refill();
  const int scrolled = list_->verticalScrollBar()->value();
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (int row = 0; row < model_.RowCount(); ++row)
    list_->addItem(EngineText_ToQString(model_.RowText(row)));
  list_->setCurrentRow(model_.Selection());
  list_->verticalScrollBar()->setValue(scrolled);
  showSelection();
}

// The enabled state of each button comes from the model alone.
void NavigationWindow::showSelection() {
  status_->setText(EngineText_ToQString(model_.StatusText()));
  const NavButtons b = model_.Buttons();
  go_to_->setEnabled(b.go_to);
  delete_->setEnabled(b.delete_entry);
  edit_->setEnabled(b.edit);
  move_up_->setEnabled(b.move_up);
  move_down_->setEnabled(b.move_down);
  export_->setEnabled(b.export_list);
}

// With no target window the user gets a warning and nothing loads. Otherwise the target's frame is
// raised before the model sends it to the entry.
void NavigationWindow::goTo() {
  BrowserWindow* target = Hooks().target();
  if (!target) {
    Hooks().warn(this, Text(kNoTarget));
    return;
  }
  Hooks().bring_to_front(target);
  model_.GoTo(target);
}

void NavigationWindow::deleteEntry() {
  model_.DeleteSelected();
  refill();
}

// Only one edit dialog runs at a time. The list side stays disabled until the dialog calls
// editClosed, which it does on both accept and reject.
void NavigationWindow::editEntry() {
  std::optional<HotlistEntry> entry = model_.SelectedEntry();
  if (!entry || edit_dialog_) return;
  edit_dialog_ = new HotlistEditDialog(this, *entry);
  body_->setEnabled(false);
  edit_dialog_->show();
}

// Re-enables the list side and refills, so an edited entry shows at once.
void NavigationWindow::editClosed(bool) {
  edit_dialog_ = nullptr;
  body_->setEnabled(true);
  refill();
  close_->setFocus();
}

// Nothing loads when the path is cancelled or Export returns nonzero. On success the exported file
// opens in the top frame as a recorded visit.
void NavigationWindow::exportList() {
  const bool hotlist = model_.Mode() == NavWindowMode::kHotlist;
  std::optional<std::string> path =
      Hooks().export_path(this, Text(hotlist ? kExportHotlist : kExportHistory));
  if (!path || model_.Export(*path) != 0) return;
  if (BrowserWindow* frame = Hooks().top_frame()) {
    Hooks().bring_to_front(frame);
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(frame, NavWindowModel::ExportUrl(*path), std::move(options));
  }
}

// Saves remembered_ rather than pos(), so a window closed while minimised keeps its last normal
// position. An open edit dialog is rejected first, so editClosed runs before this window closes.
void NavigationWindow::reject() {
  NavWindow_SavePosition(model_.Mode(), {remembered_.x(), remembered_.y()});
  if (edit_dialog_) edit_dialog_->reject();
  QDialog::reject();
}

// Enter, or any accept, goes to the selected entry and leaves the window open.
void NavigationWindow::accept() {
  goTo();
}

// Moves while minimised are ignored, so the saved position is always a normal one.
void NavigationWindow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (!isMinimized()) remembered_ = pos();
}

HotlistEditDialog::HotlistEditDialog(NavigationWindow* owner, const HotlistEntry& entry)
    : QDialog(owner), owner_(owner), original_(entry) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(Text(kEditCaption));
  title_ = new QLineEdit(EngineText_ToQString(entry.title), this);
  url_ = new QLineEdit(EngineText_ToQString(entry.url), this);
  // A URL or a title is never cut to fit the field.
  title_->setMaxLength(std::numeric_limits<int>::max());
  url_->setMaxLength(std::numeric_limits<int>::max());
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);
  auto* title_label = new QLabel(Text(kTitleLabel), this);
  title_label->setBuddy(title_);
  auto* url_label = new QLabel(Text(kUrlLabel), this);
  url_label->setBuddy(url_);
  auto* ok = new QPushButton(Text(kOk), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(Text(kCancel), this);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* column = new QVBoxLayout(this);
  for (QWidget* w : {static_cast<QWidget*>(title_label), static_cast<QWidget*>(title_),
                     static_cast<QWidget*>(url_label), static_cast<QWidget*>(url_),
                     static_cast<QWidget*>(message_)})
    column->addWidget(w);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  resize(480, sizeHint().height());
}

QString HotlistEditDialog::message() const {
  return message_->text();
}

void HotlistEditDialog::accept() {
  // A field the user left alone keeps its bytes exactly.
  const std::string title =
      title_->isModified() ? EngineText_FromQString(title_->text()) : original_.title;
  const std::string url = url_->isModified() ? EngineText_FromQString(url_->text()) : original_.url;
  // A duplicate or a missing URL keeps the dialog open, shows the message and puts focus back on
  // the URL field. kDone and kNoEntry both close the dialog.
  switch (owner_->model().EditSelected(title, url)) {
    case HotlistResult::kDuplicate:
      message_->setText(PairText(kMsgHotlistDuplicate));
      url_->setFocus();
      return;
    case HotlistResult::kNoUrl:
      message_->setText(PairText(kMsgNoUrl));
      url_->setFocus();
      return;
    case HotlistResult::kDone:
    case HotlistResult::kNoEntry:
      break;
  }
  // Setting closed_ turns any later reject into a no-op, so the owner hears of the close only
  // once.
  closed_ = true;
  owner_->editClosed(true);
  QDialog::accept();
}

void HotlistEditDialog::reject() {
  if (closed_) return;
  closed_ = true;
  owner_->editClosed(false);
  QDialog::reject();
}

// Asking for a mode that is already open makes no second window. It raises the existing one, or
// its edit dialog when one is open, and returns it.
NavigationWindow* NavigationWindow_Open(NavWindowMode mode) {
  NavigationWindow*& slot = Open()[Slot(mode)];
  if (slot) {
    QWidget* front = slot->editDialog() ? static_cast<QWidget*>(slot->editDialog()) : slot;
    front->raise();
    front->activateWindow();
    return slot;
  }
  slot = new NavigationWindow(mode);
  slot->show();
  // Focus starts on Close, not on the list.
  slot->closeButton()->setFocus();
  return slot;
}

NavigationWindow* NavigationWindow_Find(NavWindowMode mode) {
  return Open()[Slot(mode)];
}

// Rejecting each open window saves its position and rejects any edit dialog it has.
void NavigationWindow_CloseAll() {
  for (NavigationWindow* window : Open()) {
    if (window) window->reject();
  }
}

}  // namespace kv::shell

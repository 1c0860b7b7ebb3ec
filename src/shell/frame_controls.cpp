// The frame's menus, toolbar strip and status bar; see frame_controls.h.
#include "shell/frame_controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/help.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "core/status.h"
#include "document/document.h"
#include "shell/busy_animation.h"
#include "shell/document_dialogs.h"
#include "shell/engine_text.h"
#include "shell/navigation_window.h"
#include "shell/prompt_dialog.h"
#include "shell/status_bar.h"
#include "shell/ui_text.h"
#include "shell/url_bar.h"
#include "ui/custom_url_menu.h"
#include "ui/url_input.h"

namespace kv::shell {

namespace {

// A function-local static, so hooks set before any frame exists are kept. Until they are set,
// open_window is empty and URL-field requests load into the same window.
FrameControlHooks& Hooks() {
  static FrameControlHooks hooks;
  return hooks;
}

// Shows a button's help text in the status bar while the pointer is over it.
class HoverHelp final : public QObject {
 public:
  HoverHelp(QObject* parent, std::function<void(bool)> hover)
      : QObject(parent), hover_(std::move(hover)) {}

 protected:
  // Reports entering and leaving, then hands the event on, so the button's own hover handling
  // still runs.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) hover_(true);
    if (event->type() == QEvent::Leave) hover_(false);
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(bool)> hover_;
};

QKeySequence KeyOf(const char* keys) {
  // Parses the command table's key text in Qt's portable form.
  return QKeySequence::fromString(QString::fromLatin1(keys));
}

}  // namespace

void FrameControls_SetHooks(FrameControlHooks hooks) {
  Hooks() = std::move(hooks);
}

FrameControls::FrameControls(QMainWindow& frame, BrowserWindow* window,
                             CommandTarget* frame_actions)
    : QObject(&frame), frame_(frame), window_(window), frame_actions_(frame_actions) {
  // Actions are made first because BuildMenus looks up each menu item with at(), which throws for
  // an id that has no action.
  for (const CommandInfo& info : Command_All())
    actions_[int(info.id)] = MakeAction(info);
  BuildMenus();
  BuildStrip();
  status_ = new StatusBarWidget(&frame_);
  frame_.setStatusBar(status_);
  // Enabled states depend on which widget has focus (an edit field, the toolbar), so every focus
  // change recomputes them.
  connect(qApp, &QApplication::focusChanged, this, [this] { refreshCommands(); });
  auto clipboard_changed = [this] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    clipboard_text_ = data && data->hasText();
  };
  // Sets the cached flag once. After that it changes only when the clipboard reports new data.
  clipboard_changed();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this, clipboard_changed] {
    clipboard_changed();
    refreshCommands();
  });
  // Fills the URL field and, through refreshAddress, sets the first enabled states.
  refreshAddress();
}

FrameControls::~FrameControls() {
  // The field outlives the controls while the frame is taken down, and loses its
  // focus meanwhile.
  UrlField* field = url_bar_->field();
  // Each of these callbacks captures this. Clearing them keeps any of them from reaching this
  // object after it is gone.
  field->on_enter = nullptr;
  field->on_leave = nullptr;
  field->on_restore = nullptr;
}

void FrameControls::setFrameActions(CommandTarget* frame_actions) {
  frame_actions_ = frame_actions;
  refreshCommands();
}

void FrameControls::windowDestroyed() {
  // With no window, later state computations read a null window.
  window_ = nullptr;
  refreshCommands();
}

QAction* FrameControls::MakeAction(const CommandInfo& info) {
  // Menu text comes from the Japanese or the English entry. A command with no English menu text
  // gets no text at all.
  const bool japanese = UiText_JapaneseMenus();
  const int id = int(info.id);
  auto* action = new QAction(&frame_);
  if (info.menu_en) action->setText(UiText(japanese ? info.menu_ja : info.menu_en));
  QList<QKeySequence> keys;
  // Null slots in the key list are skipped, so a command may have fewer shortcuts than the table
  // has slots.
  for (const char* key : info.keys)
    if (key) keys.push_back(KeyOf(key));
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  // Actions without a menu item still answer their keys through the frame.
  frame_.addAction(action);
  // Triggering and hovering both go by id, so menu items, shortcuts and toolbar buttons share one
  // dispatcher.
  connect(action, &QAction::triggered, this, [this, id] { run(id); });
  connect(action, &QAction::hovered, this, [this, id] { ShowHelp(id); });
  return action;
}

void FrameControls::BuildMenus() {
  const bool japanese = UiText_JapaneseMenus();
  QMenuBar* bar = frame_.menuBar();
  UiText_UseFont(*bar, japanese);
  QMenu* window_menu = nullptr;
  int position = 0;
  // Each popup in the command table becomes one menu. The counter lets the custom menu find the
  // popup it goes before.
  for (const MenuPopup& popup : Command_MenuBar()) {
    QMenu* menu = bar->addMenu(UiText(japanese ? popup.title_ja : popup.title_en));
    UiText_UseFont(*menu, japanese);
    for (int id : popup.items) {
      // Id 0 in a popup's item list marks a separator.
      if (id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(actions_.at(id));
      }
    }
    // A menu opening is a chance to recompute the enabled states before the user sees its items.
    connect(menu, &QMenu::aboutToShow, this, [this] { refreshCommands(); });
    // Clears the help text that hovering over items left in the status bar.
    connect(menu, &QMenu::aboutToHide, this, [this] {
      if (window_) Status_ShowText(window_, "");
    });
    if (position++ == kCustomUrlMenuPosition) window_menu = menu;
  }

  const std::vector<CustomUrlItem> items = CustomUrlMenu_Items(Prefs());
  // No custom menu is built when the preference is off or the menu bar has no popup at
  // kCustomUrlMenuPosition.
  if (!Prefs().custom_url_menu_enabled || window_menu == nullptr) return;
  custom_menu_ = new QMenu(EngineText_ToQString(Prefs().custom_url_menu_name), bar);
  UiText_UseFont(*custom_menu_, japanese);
  // insertMenu places the custom menu directly before window_menu.
  bar->insertMenu(window_menu->menuAction(), custom_menu_);
  for (const CustomUrlItem& item : items) {
    // Id 0 is a separator here too.
    if (item.id == 0) {
      custom_menu_->addSeparator();
      continue;
    }
    QAction* action = custom_menu_->addAction(EngineText_ToQString(item.title));
    const int id = item.id;
    const std::string url = item.url;
    // Custom items run through the same dispatcher by their own id. Hovering one shows its URL
    // instead of help text.
    connect(action, &QAction::triggered, this, [this, id] { run(id); });
    connect(action, &QAction::hovered, this, [this, url] {
      if (window_) Status_ShowText(window_, url);
    });
  }
  connect(custom_menu_, &QMenu::aboutToHide, this, [this] {
    if (window_) Status_ShowText(window_, "");
  });
}

void FrameControls::BuildStrip() {
  const bool japanese = UiText_JapaneseMenus();
  // The toolbar is fixed in place. Disabling its toggle action and its context menu means the user
  // cannot hide it.
  auto* toolbar = frame_.addToolBar(QStringLiteral("Toolbar"));
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->toggleViewAction()->setEnabled(false);
  toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
  strip_ = new QWidget(toolbar);
  // The strip stacks the URL bar above the optional row of buttons.
  auto* rows = new QVBoxLayout(strip_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);

  url_bar_ = new UrlBar(strip_);
  UiText_UseFont(*url_bar_, japanese);
  rows->addWidget(url_bar_);
  UrlField* field = url_bar_->field();
  field->strip = strip_;
  // Leaving the field gives focus to the document view, if the frame has one.
  field->on_leave = [this] {
    if (auto* view = frame_.centralWidget()) view->setFocus(Qt::OtherFocusReason);
  };
  // Restoring the field shows the window's address again.
  field->on_restore = [this] { refreshAddress(); };
  // Cut and Copy follow the field's selection.
  connect(field, &QLineEdit::selectionChanged, this, [this] { refreshCommands(); });
  // Entered text goes through URL input handling. Its callback opens a new window through the hook
  // when one is set; otherwise it loads into this window as a recorded entry with the referer.
  field->on_enter = [this](const QString& text, UrlEnter how) {
    if (!window_) return;
    UrlInput_Submit(window_, EngineText_FromQString(text), how,
                    [this](const std::string& url, const std::optional<std::string>& referer) {
                      if (Hooks().open_window) {
                        Hooks().open_window(url, referer);
                      } else if (window_) {
                        LoadUrlOptions options;
                        options.record = true;
                        options.referer = referer;
                        Window_LoadUrl(window_, url, options);
                      }
                    });
  };
  // Back and Forward live in the URL bar but are registered like toolbar buttons, so the loop
  // below wires their tooltips, clicks and enabled states too.
  buttons_[int(CommandId::kBack)] = url_bar_->backButton();
  buttons_[int(CommandId::kForward)] = url_bar_->forwardButton();

  if (Prefs().show_toolbar) {
    auto* bar = new QWidget(strip_);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(1);
    for (const ToolbarButton& entry : Command_Toolbar()) {
      const CommandInfo* info = Command_Find(int(entry.id));
      auto* button = new QToolButton(bar);
      const QString text = QString::fromUtf8(japanese ? info->tip_ja : info->tip_en);
      // The picture path is the program directory followed by buttons/<face>.png. When no file
      // loads, availableSizes is empty.
      const QIcon face(QString::fromStdString(Preferences_ProgramDirectory()) +
                       QStringLiteral("buttons/%1.png").arg(QLatin1String(entry.face)));
      if (face.availableSizes().isEmpty()) {
        button->setText(text);  // a program without its pictures still has its buttons
      } else {
        button->setIcon(face);
        button->setIconSize(QSize(24, 24));
      }
      // NoFocus keeps a click from taking focus away from the document or the URL field, and
      // state() reads that focus.
      button->setFocusPolicy(Qt::NoFocus);
      UiText_UseFont(*button, japanese);
      buttons_[int(entry.id)] = button;
      layout->addWidget(button);
      if (entry.gap_after) layout->addSpacing(12);
      // The Stop button stays usable while the frame shows the busy cursor.
      if (entry.id == CommandId::kStop) button->setCursor(Qt::ArrowCursor);
    }
    layout->addStretch(1);
    // A narrow frame cuts the row of buttons off rather than growing to fit it.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rows->addWidget(bar);
  }
  // Every registered button, whether from the URL bar or from the row, dispatches its command by
  // id and shows its help text on hover.
  for (auto& [id, button] : buttons_) {
    const CommandInfo* info = Command_Find(id);
    const int command = id;
    button->setToolTip(QString::fromUtf8(japanese ? info->tip_ja : info->tip_en));
    connect(button, &QToolButton::clicked, this, [this, command] { run(command); });
    button->installEventFilter(new HoverHelp(button, [this, command](bool inside) {
      // Hover help is skipped while the window's status level is above 2, which leaves that status
      // text in place.
      if (!window_ || Status_Level(window_) > 2) return;
      if (inside) {
        ShowHelp(command);
      } else {
        Status_ShowText(window_, "");
      }
    }));
  }
  strip_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  toolbar->addWidget(strip_);
}

void FrameControls::ShowHelp(int id) {
  if (window_) Status_ShowText(window_, Command_HelpText(id, UiText_JapaneseMenus()));
}

// Returns the focused widget only when it is a line edit inside the strip, such as the URL field;
// otherwise null.
QWidget* FrameControls::FocusedStripEdit() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus && strip_->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus)) return focus;
  return nullptr;
}

CommandState FrameControls::state() const {
  CommandState state = Command_StateOf(window_);
  QWidget* focus = QApplication::focusWidget();
  // Any focused line edit counts as an edit field, in the strip or elsewhere. The clipboard flag
  // is the cached one, not a fresh query.
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    state.focus = CommandFocus::kEditField;
    state.edit_has_selection = edit->hasSelectedText();
    state.clipboard_has_text = clipboard_text_;
  } else if (focus && strip_->isAncestorOf(focus)) {
    state.focus = CommandFocus::kToolbar;
  }
  // Records which commands this object, with frame_actions_, can carry, so commands that nothing
  // carries stay disabled.
  state.frame_commands = Command_CarriedBits(*this);
  return state;
}

void FrameControls::refreshCommands() {
  const CommandState now = state();
  for (auto& [id, action] : actions_)
    action->setEnabled(Command_Enabled(id, now));
  for (auto& [id, button] : buttons_)
    button->setEnabled(Command_Enabled(id, now));
}

void FrameControls::refreshAddress() {
  QString url;
  if (window_) {
    DocumentStore& store = Window_Documents(window_);
    if (Document* shown = store.Current()) url = EngineText_ToQString(store.Url(*shown));
  }
  url_bar_->showAddress(url);
  refreshCommands();
}

void FrameControls::refreshAfterLoad() {
  UrlField* field = url_bar_->field();
  // While the user has typed into the focused field, the address is left alone and only the
  // enabled states are refreshed.
  if (field->hasFocus() && field->isModified()) {
    refreshCommands();
  } else {
    refreshAddress();
  }
}

void FrameControls::showStatusText() {
  if (window_) status_->setStatusText(EngineText_ToQString(Status_ShownText(window_)));
}

void FrameControls::showGauge(int percent) {
  status_->setGauge(percent);
}

void FrameControls::setBusy(bool busy) {
  if (busy) {
    url_bar_->animation()->start();
  } else {
    url_bar_->animation()->stop();
  }
  refreshCommands();
}

// Returns what the animation's stop reports, which is the flag restoreAnimation takes.
bool FrameControls::stopAnimation() {
  return url_bar_->animation()->stop();
}

void FrameControls::restoreAnimation(bool was_running) {
  if (was_running) url_bar_->animation()->start();
}

CommandOutcome FrameControls::run(int id) {
  // The state is taken just before dispatch. The commands are refreshed afterwards, since running
  // one may change what is enabled.
  const CommandOutcome outcome = Command_Run(window_, id, state(), *this);
  refreshCommands();
  return outcome;
}

QAction* FrameControls::action(CommandId id) const {
  auto found = actions_.find(int(id));
  return found == actions_.end() ? nullptr : found->second;
}

QToolButton* FrameControls::button(CommandId id) const {
  auto found = buttons_.find(int(id));
  return found == buttons_.end() ? nullptr : found->second;
}

PromptDialog* FrameControls::promptDialog() const {
  return prompt_;
}

QFileDialog* FrameControls::openLocalDialog() const {
  return open_local_;
}

ViewSourceDialog* FrameControls::viewSourceDialog() const {
  return view_source_;
}

// Commands handled here report true, and the edit commands only while a strip edit has focus. Any
// other command is asked of frame_actions_, and is false when there is none.
bool FrameControls::Carries(CommandId id) const {
  switch (id) {
    case CommandId::kOpenUrl:
    case CommandId::kOpenLocal:
    case CommandId::kViewSource:
    case CommandId::kHistory:
    case CommandId::kHotlist:
    case CommandId::kHelp:
      return true;
    case CommandId::kCut:
    case CommandId::kCopy:
    case CommandId::kPaste:
    case CommandId::kSelectAll:
      if (FocusedStripEdit()) return true;
      break;
    default:
      break;
  }
  return frame_actions_ && frame_actions_->Carries(id);
}

void FrameControls::Carry(CommandId id) {
  // Looked up before the switch; it is null when focus is outside the strip's line edits.
  auto* edit = qobject_cast<QLineEdit*>(FocusedStripEdit());
  switch (id) {
    case CommandId::kOpenUrl:
      // prompt_ is a QPointer, so it reads null once the dialog is destroyed.
      prompt_ = PromptDialog_OpenUrl(&frame_, [this](const QString& text) {
        // The prompt's text is submitted with UrlEnter::kLoad and an empty callback.
        if (window_) UrlInput_Submit(window_, EngineText_FromQString(text), UrlEnter::kLoad, {});
      });
      return;
    case CommandId::kOpenLocal:
      open_local_ = OpenLocal_Open(&frame_, [this](const std::string& url) {
        if (!window_) return;
        LoadUrlOptions options;
        options.record = true;
        Window_LoadUrl(window_, url, options);
      });
      return;
    case CommandId::kViewSource: {
      if (!window_) return;
      DocumentStore& store = Window_Documents(window_);
      Document* shown = store.Current();
      // View Source does nothing when no document is shown or the shown document has no source.
      if (!shown || !shown->source) return;
      // The dialog is parented to the frame, so Qt deletes it with the frame at the latest.
      auto* dialog = new ViewSourceDialog(&frame_, store.Url(*shown), *shown->source);
      view_source_ = dialog;
      dialog->show();
      return;
    }
    case CommandId::kHistory:
      NavigationWindow_Open(NavWindowMode::kHistory);
      return;
    case CommandId::kHotlist:
      NavigationWindow_Open(NavWindowMode::kHotlist);
      return;
    case CommandId::kHelp:
      if (window_) Help_ShowContents(window_);
      return;
    case CommandId::kCut:
    case CommandId::kCopy:
    case CommandId::kPaste:
    case CommandId::kSelectAll:
      if (edit) {
        if (id == CommandId::kCut) edit->cut();
        if (id == CommandId::kCopy) edit->copy();
        if (id == CommandId::kPaste) edit->paste();
        if (id == CommandId::kSelectAll) edit->selectAll();
        return;
      }
      // With no strip edit focused, edit commands fall through to the frame's target, like every
      // command not handled above.
      break;
    default:
      break;
  }
  // Commands this object carries itself have returned before this point.
  if (frame_actions_) frame_actions_->Carry(id);
}

}  // namespace kv::shell

// The widgets of form controls; see form_widgets.h.
#include "shell/form_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include "access/browser_window.h"
#include "access/url.h"
#include "access/window_frame.h"
#include "access/window_load.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/status.h"
#include "document/document.h"
#include "forms/form_control.h"
#include "forms/forms.h"
#include "forms/image_map.h"
#include "shell/engine_text.h"

namespace kv::shell {
namespace {

// The dynamic property that tags each control widget with its element index. ElementOf reads it
// back, so a widget without it maps to -1.
constexpr char kElementProperty[] = "kv_element";

// Text areas keep CR LF in the engine; the widgets show plain line ends.
QString AreaText(const std::string& engine) {
  // Each CR LF pair becomes a single line feed, so "a\r\nb" shows as the two lines "a" and "b". A
  // lone CR is left as it is.
  QString text = EngineText_ToQString(engine);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Turns widget text back into the engine's form, with CR LF line ends.
std::string AreaBytes(QString text) {
  // CR LF is collapsed first so an existing pair does not become CR CR LF in the next step:
  // "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return EngineText_FromQString(text);
}

// Measures text in the application's font for the engine's control layout. Each call builds fresh
// font metrics, so a later change of the application font is picked up.
class QtControlMetrics final : public ControlMetrics {
 public:
  int AverageCharWidth() const override { return Metrics().averageCharWidth(); }
  int CharHeight() const override { return Metrics().height(); }
  int TextWidth(std::string_view text) const override {
    return Metrics().horizontalAdvance(EngineText_ToQString(text));
  }
  // The width of a scroll bar in the current style, for controls that show one.
  int ScrollBarWidth() const override {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }

 private:
  static QFontMetrics Metrics() { return QFontMetrics(QApplication::font()); }
};

}  // namespace

// The metrics object is a function-local static, so it lives for the whole program. Repeated calls
// (one per FormWidgets) hand the engine the same pointer.
void FormWidgets_InstallMetrics() {
  static QtControlMetrics metrics;
  Forms_SetMetrics(&metrics);
}

// The object is parented to the viewport, so Qt deletes it with the view. Registering as the
// window's host lets the engine call ControlChanged and FocusControl.
FormWidgets::FormWidgets(BrowserWindow* window, QWidget* viewport)
    : QObject(viewport), window_(window), viewport_(viewport) {
  FormWidgets_InstallMetrics();
  if (window_) Forms_SetHost(window_, this);
}

FormWidgets::~FormWidgets() {
  // Unregisters only while this object is still the host, so a newer FormWidgets registered for
  // the same window keeps its place.
  if (window_ && Forms_Host(window_) == this) Forms_SetHost(window_, nullptr);
}

// Called when the window record goes. After it, window_ is null, so every handler's document check
// fails, and Rebuild(nullptr) drops all widgets.
void FormWidgets::WindowDestroyed() {
  if (window_ && Forms_Host(window_) == this) Forms_SetHost(window_, nullptr);
  window_ = nullptr;
  Rebuild(nullptr);
}

QWidget* FormWidgets::WidgetOf(int element) const {
  auto it = widgets_.find(element);
  return it == widgets_.end() ? nullptr : it->second;
}

// Returns the element index stored by Make, or -1 for a null object or any object not made here.
int FormWidgets::ElementOf(QObject* widget) const {
  const QVariant value = widget ? widget->property(kElementProperty) : QVariant();
  return value.isValid() ? value.toInt() : -1;
}

void FormWidgets::Rebuild(Document* document) {
  // A widget may be the one whose signal led here (a submission that shows a
  // cached page at once): it goes when its handler has returned.
  for (auto& [element, widget] : widgets_) {
    // Each widget is hidden at once so nothing stale shows until the deferred deletion runs.
    widget->hide();
    widget->deleteLater();
  }
  widgets_.clear();
  document_ = document;
  // With no document the map stays empty, and Place has nothing to move.
  if (!document) return;
  // Tries every element. Make returns null for elements that are not windowed controls, and those
  // get no entry.
  for (std::size_t i = 0; i < document->elements.size(); ++i) {
    if (QWidget* widget = Make(*document, static_cast<int>(i)))
      widgets_[static_cast<int>(i)] = widget;
  }
}

void FormWidgets::Place() {
  Document* shown = window_ ? Window_Documents(window_).Current() : nullptr;
  // A new current document (a load, Back or Forward) throws the old widgets away and makes new
  // ones before any is placed.
  if (shown != document_) Rebuild(shown);
  if (!shown) return;
  const int sx = window_->scroll_x;
  const int sy = window_->scroll_y;
  for (auto& [element, widget] : widgets_) {
    // The keys of widgets_ are indices into the shown document's elements. They are valid because
    // the widgets were just made for this same document.
    const Element& e = shown->elements[std::size_t(element)];
    // An empty or inverted box means layout has not placed the element yet.
    if (e.right <= e.left || e.bottom <= e.top) {
      widget->hide();  // not laid out yet
      continue;
    }
    // Geometry is the document position less the scroll offset: an element at top 300 with
    // scroll_y 250 lands 50 pixels below the viewport's top edge.
    widget->setGeometry(e.left - sx, e.top - sy, e.right - e.left, e.bottom - e.top);
    widget->show();
  }
}

QWidget* FormWidgets::Make(Document& d, int element) {
  // Only elements whose control record is flagged as having a window get a widget; all others
  // return null.
  ControlRecord* r = Form_RecordOf(d, element);
  if (!r || !r->has_window) return nullptr;
  // Handlers act on the document only while it is still the one shown.
  auto doc = [this]() -> Document* {
    Document* shown = window_ ? Window_Documents(window_).Current() : nullptr;
    // Returns null once the window is gone or shows another document, so a late signal from a
    // widget awaiting deletion changes nothing.
    return shown == document_ ? shown : nullptr;
  };
  QWidget* widget = nullptr;
  switch (r->kind) {
    case EL_TEXT_FIELD:
    case EL_PASSWORD:
    case EL_TEXT_AREA:
      // Text fields, password fields and text areas all come here. The record's MultiLine, not its
      // kind, picks the widget.
      if (r->MultiLine()) {
        auto* edit = new QPlainTextEdit(viewport_);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        // textChanged also fires when ControlChanged sets the text, which is why ControlChanged
        // blocks the widget's signals.
        connect(edit, &QPlainTextEdit::textChanged, this, [=, this] {
          if (Document* d = doc()) Form_SetText(*d, element, AreaBytes(edit->toPlainText()));
        });
        widget = edit;
      } else {
        auto* edit = new QLineEdit(viewport_);
        if (r->kind == EL_PASSWORD) edit->setEchoMode(QLineEdit::Password);
        // A max_length of zero or less leaves Qt's own limit in place.
        if (r->max_length > 0) edit->setMaxLength(r->max_length);
        // textEdited fires only for user edits, not for setText, so engine-driven updates are not
        // sent back.
        connect(edit, &QLineEdit::textEdited, this, [=, this](const QString& text) {
          if (Document* d = doc()) Form_SetText(*d, element, EngineText_FromQString(text));
        });
        connect(edit, &QLineEdit::returnPressed, this, [=, this] {
          // Enter pressed with Shift held does nothing here.
          if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) return;
          if (Document* d = doc()) Form_EnterPressed(window_, *d, element);
        });
        widget = edit;
      }
      break;
    case EL_CHECKBOX: {
      auto* box = new QCheckBox(viewport_);
      connect(box, &QCheckBox::toggled, this, [=, this](bool on) {
        if (Document* d = doc()) Form_SetChecked(*d, element, on);
      });
      widget = box;
      break;
    }
    case EL_RADIO: {
      auto* button = new QRadioButton(viewport_);
      // The group is the document's, by name, and the engine keeps it.
      button->setAutoExclusive(false);
      // Without exclusivity, Qt unchecks a checked button when it is clicked; the engine keeps the
      // named group and reports its other buttons back through ControlChanged.
      connect(button, &QRadioButton::clicked, this, [=, this] {
        Document* d = doc();
        if (!d) return;
        Form_RadioClicked(window_, *d, element);
        ControlChanged(*d, element);  // a click on a checked button leaves it checked
      });
      widget = button;
      break;
    }
    case EL_SUBMIT:
    case EL_RESET: {
      auto* button = new QPushButton(EngineText_ToQString(r->caption), viewport_);
      // Without autoDefault the button does not claim Enter for the viewport. eventFilter clicks
      // it only when the button itself has focus.
      button->setAutoDefault(false);
      const bool submit = r->kind == EL_SUBMIT;
      connect(button, &QPushButton::clicked, this, [=, this] {
        Document* d = doc();
        if (!d) return;
        if (submit) {
          // Focus moves to the viewport before submitting, so it does not stay on a widget that
          // the submission's Rebuild may delete.
          viewport_->setFocus();
          Form_Submit(window_, *d, element);
        } else {
          Form_Reset(window_, *d, element);
        }
      });
      widget = button;
      break;
    }
    case EL_COMBO: {
      auto* combo = new QComboBox(viewport_);
      for (const FormOption& option : r->options)
        combo->addItem(EngineText_ToQString(option.text));
      // Turns the chosen row into a one-hot vector sized to the item count: index 2 of 4 items
      // gives false, false, true, false. Index -1, from an emptied combo, is ignored.
      connect(combo, &QComboBox::currentIndexChanged, this, [=, this](int index) {
        Document* d = doc();
        if (!d || index < 0) return;
        std::vector<bool> selected(static_cast<std::size_t>(combo->count()), false);
        if (std::size_t(index) < selected.size()) selected[std::size_t(index)] = true;
        Form_SetSelected(*d, element, std::move(selected));
      });
      widget = combo;
      break;
    }
    case EL_LIST_BOX:
    case EL_MULTI_LIST: {
      auto* list = new QListWidget(viewport_);
      // A multi-select list takes ExtendedSelection (Ctrl and Shift clicks); a plain list box
      // allows one item.
      list->setSelectionMode(r->kind == EL_MULTI_LIST ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
      for (const FormOption& option : r->options)
        list->addItem(EngineText_ToQString(option.text));
      // Sends the state of every row, in order, not just the row that changed.
      connect(list, &QListWidget::itemSelectionChanged, this, [=, this] {
        Document* d = doc();
        if (!d) return;
        std::vector<bool> selected;
        for (int i = 0; i < list->count(); ++i)
          selected.push_back(list->item(i)->isSelected());
        Form_SetSelected(*d, element, std::move(selected));
      });
      widget = list;
      break;
    }
    default:
      return nullptr;
  }
  // Every widget made here is tagged and filtered for keys. It stays hidden until Place gives it
  // geometry.
  widget->setProperty(kElementProperty, element);
  widget->installEventFilter(this);
  widget->hide();
  // The widget is registered before ControlChanged, which looks it up by element and would
  // otherwise find nothing to fill.
  widgets_[element] = widget;
  // Fills the new widget from the record's current text, check state or selection.
  ControlChanged(d, element);
  return widget;
}

void FormWidgets::ControlChanged(const Document& document, int element) {
  // Calls for a document other than the one these widgets were made for are ignored.
  if (&document != document_) return;
  QWidget* widget = WidgetOf(element);
  const ControlRecord* r = Form_RecordOf(document, element);
  if (!widget || !r) return;
  // The widget's signals are blocked while it is set, so the engine's value is not echoed back
  // through the handlers connected in Make.
  const QSignalBlocker blocker(widget);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(EngineText_ToQString(r->text));
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
    area->setPlainText(AreaText(r->text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
             button && button->isCheckable()) {
    button->setChecked(r->checked);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // The combo shows the first selected option, and index -1 clears it when none is selected. For
    // selected = false, true, true it shows index 1.
    int index = -1;
    for (std::size_t i = 0; i < r->selected.size(); ++i)
      if (r->selected[i] && index < 0) index = static_cast<int>(i);
    combo->setCurrentIndex(index);
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    // Rows past the end of the record's selection vector are deselected.
    for (int i = 0; i < list->count(); ++i)
      list->item(i)->setSelected(std::size_t(i) < r->selected.size() &&
                                 r->selected[std::size_t(i)]);
  }
}

void FormWidgets::FocusControl(const Document& document, int element) {
  if (&document != document_ || !window_) return;
  QWidget* widget = WidgetOf(element);
  if (!widget) return;
  const Element& e = document.elements[std::size_t(element)];
  const int top = window_->scroll_y;
  // Scrolls only when the element sticks out above or below the visible area. With scroll_y 0 and
  // a 400-pixel viewport, an element with bottom 450 triggers it.
  if ((e.top < top || e.bottom > top + viewport_->height()) && window_->frame) {
    window_->frame->ScrollToElement(const_cast<Document&>(document), element);
    // The scroll moved the document, so the widgets are placed again before focus lands on one.
    Place();
  }
  widget->setFocus(Qt::TabFocusReason);
}

bool FormWidgets::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are looked at; every other event passes on to the widget.
  if (event->type() != QEvent::KeyPress) return false;
  const int element = ElementOf(watched);
  Document* d = window_ ? Window_Documents(window_).Current() : nullptr;
  // Keys go to the widget untouched when it is untagged or when the shown document is not the one
  // the widgets were made for.
  if (element < 0 || !d || d != document_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // The tab order comes from the engine; Backtab or Shift means backwards. Returning true
      // stops Qt's own focus chain from moving as well.
      Form_FocusNext(window_, *d, element,
                     key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
      return true;
    case Qt::Key_Escape:
      // Escape leaves the control and gives focus back to the viewport.
      viewport_->setFocus();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return clicks a focused push button. In any other widget the key goes on, so a line edit
      // still emits returnPressed.
      if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
        return true;
      }
      return false;
    default:
      return false;
  }
}

namespace {

// The map picture or image button under a view point of the shown document.
struct PictureHit {
  Document* document = nullptr;
  int element = -1;
  // Found by adding the scroll offsets to the view point.
  int x = 0;  // document coordinates
  int y = 0;
  MapClick click;
};

std::optional<PictureHit> PictureUnder(BrowserWindow* window, QPoint at) {
  PictureHit hit;
  hit.document = window ? Window_Documents(window).Current() : nullptr;
  if (!hit.document) return std::nullopt;
  // At view point (10, 20) with scroll (0, 300), the document point is (10, 320).
  hit.x = at.x() + window->scroll_x;
  hit.y = at.y() + window->scroll_y;
  // A negative result means there is no map picture or image button at that point.
  hit.element = Map_PictureAt(*hit.document, hit.x, hit.y);
  if (hit.element < 0) return std::nullopt;
  hit.click = Map_ClickAt(*hit.document, hit.element, hit.x, hit.y);
  return hit;
}

}  // namespace

bool FormWidgets_ImageClicked(BrowserWindow* window, QPoint at) {
  std::optional<PictureHit> hit = PictureUnder(window, at);
  if (!hit) return false;
  switch (hit->click.kind) {
    case MapClick::kSubmit:
      // The click's document point goes along with the submission.
      Form_Submit(window, *hit->document, hit->element, FormPoint{hit->x, hit->y});
      break;
    case MapClick::kLoad: {
      LoadUrlOptions options;
      options.record = true;
      options.referer = Form_RefererOf(*hit->document);
      Window_LoadUrl(window, hit->click.url, std::move(options));
      break;
    }
    case MapClick::kNotLoaded:
      Error_Report(window, kMsgText, Map_NotLoadedText());
      break;
    case MapClick::kNothing:
      break;
  }
  // Returns true even when the click does nothing, because the point was over a picture.
  return true;
}

bool FormWidgets_PointerMoved(BrowserWindow* window, QPoint at) {
  const std::optional<PictureHit> hit = PictureUnder(window, at);
  if (!hit) return false;
  std::string text;
  // kNotLoaded and kNothing leave the text empty, which clears the status text while the pointer
  // is over the picture.
  if (hit->click.kind == MapClick::kLoad) text = Url_ForDisplay(hit->click.url);
  if (hit->click.kind == MapClick::kSubmit) text = "Submit form";
  Status_ShowText(window, text);
  return true;
}

}  // namespace kv::shell

// The document view's keys, wheel and document commands (Copy, Select All, Find,
// Save As); see document_view.h.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QWheelEvent>

#include "access/browser_window.h"
#include "core/async.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "document/jconv.h"
#include "document/text_export.h"
#include "layout/view_select.h"
#include "shell/document_view.h"
#include "shell/engine_text.h"
#include "shell/find_dialog.h"
#include "shell/frame_controls.h"
#include "shell/frame_window.h"

namespace kv::shell {

// Escape is handled before the busy check, so it still stops loads while the window blocks every
// other key; the repaint shows whatever has arrived so far.
void DocumentView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    // Stop: the window's loads end, and the view shows what it has.
    if (window_) Async_DestroyWindowThreads(window_);
    viewport()->update();
    return;
  }
  // A window that blocks takes no other key.
  if (BusyLevel() >= 3) return;
  // Standard shortcuts are matched before the plain keys below, so a combination such as the Find
  // key is never taken for a scroll key.
  if (event->matches(QKeySequence::Copy)) return Copy();
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  if (event->matches(QKeySequence::Find)) return ShowFindDialog();
  if (event->matches(QKeySequence::FindNext)) {
    FindAgain(FindDirection::kForward);
    return;
  }
  if (event->matches(QKeySequence::FindPrevious)) {
    FindAgain(FindDirection::kBackward);
    return;
  }
  // Left and Right reuse the line codes with vertical set to false, so horizontal steps have the
  // same size as vertical ones; unlisted keys go to the base class.
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_Delete:
      return ScrollBy(ScrollCode::kPageUp);
    case Qt::Key_Space:
    case Qt::Key_PageDown:
      return ScrollBy(ScrollCode::kPageDown);
    case Qt::Key_Home:
      return ScrollBy(ScrollCode::kTop);
    case Qt::Key_End:
      return ScrollBy(ScrollCode::kBottom);
    case Qt::Key_Up:
      return ScrollBy(ScrollCode::kLineUp);
    case Qt::Key_Down:
      return ScrollBy(ScrollCode::kLineDown);
    case Qt::Key_Left:
      return ScrollBy(ScrollCode::kLineUp, false);
    case Qt::Key_Right:
      return ScrollBy(ScrollCode::kLineDown, false);
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

// Only forward focus movement goes to the toolbar strip; backward movement, or a strip that
// refuses focus, falls through to the base class.
bool DocumentView::focusNextPrevChild(bool next) {
  // Tab leaves the document for the toolbar strip and never scrolls.
  if (auto* frame = dynamic_cast<FrameWindow*>(window()); frame && next)
    if (frame->FocusToolbarStrip()) return true;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void DocumentView::wheelEvent(QWheelEvent* event) {
  // A notch (120) is a line of the keys: an eighth of the view.
  const QPoint delta = event->angleDelta();
  const ScrollPosition at = Scroll();
  // Multiplying before dividing keeps partial notches: a touchpad delta of -60 gives half a line
  // step rather than zero, and a delta of -240 (two notches toward the user) gives two steps down.
  const int dy = -delta.y() * View_LineStep(viewport()->height()) / 120;
  const int dx = -delta.x() * View_LineStep(viewport()->width()) / 120;
  ScrollTo(at.x + dx, at.y + dy);
  event->accept();
}

void DocumentView::Copy() {
  Document* d = document();
  // With nothing selected, Copy does nothing and leaves the clipboard as it was.
  if (!d || !View_HasSelection(*d)) return;
  std::optional<std::string> text = Text_ExportSelection(window_, *d);
  QClipboard* clipboard = QApplication::clipboard();
  // Either a failed export or a missing clipboard leads to the same error report, and nothing is
  // copied.
  if (!text || !clipboard) {
    Error_Report(window_, kMsgClipboardFailed);
    return;
  }
  QString plain = EngineText_ToQString(*text);
  // The exported text uses CRLF line ends; the clipboard gets LF only.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  clipboard->setText(plain);
}

void DocumentView::SelectAll() {
  Document* d = document();
  if (!d) return;
  View_SelectAll(*d);
  viewport()->update();
  SelectionChanged();
}

void DocumentView::SelectionChanged() {
  // Commands are refreshed only when the view sits in a frame that has its controls.
  if (auto* frame = dynamic_cast<FrameWindow*>(QWidget::window())) {
    if (FrameControls* controls = frame->controls()) controls->refreshCommands();
  }
}

bool DocumentView::Find(const std::string& text, bool match_case, FindDirection direction,
                        bool from_start) {
  if (!window_) return false;
  // The find text and case flag are stored before the document check, so a later FindAgain uses
  // them even if this call finds no document.
  window_->find_text = View_FindText(text, Jconv_Mode() != 0);
  window_->find_match_case = match_case;
  Document* d = document();
  if (!d) return false;
  // The old selection is kept so that a failed search, including one that first cleared the
  // selection to start from the top, leaves it as it was.
  const TextPosition old_start = d->selection_start;
  const TextPosition old_end = d->selection_end;
  if (from_start) View_ClearSelection(*d);
  if (FindAgain(direction)) return true;
  d->selection_start = old_start;
  d->selection_end = old_end;
  return false;
}

bool DocumentView::FindAgain(FindDirection direction) {
  Document* d = document();
  if (!window_ || !d) return false;
  // An empty find text only beeps; no search is made and no message is shown.
  if (window_->find_text.empty()) {
    QApplication::beep();
    return false;
  }
  const std::optional<FindMatch> match =
      View_Find(*d, {window_->find_text, window_->find_match_case, Jconv_Mode() != 0, direction});
  if (!match) {
    Error_Report(window_, kMsgTextNotFound, window_->find_text);
    return false;
  }
  // A match always becomes a forward selection, then the view scrolls so that the element holding
  // its start is at the top.
  d->selection_start = match->start;
  d->selection_end = match->end;
  d->selection_forward = true;
  SelectionChanged();
  ScrollToElement(*d, match->start.element);
  viewport()->update();
  return true;
}

void DocumentView::ShowFindDialog() {
  if (!window_) return;
  // The dialog is modal and runs its own search through Find, so this returns only after it
  // closes.
  FindDialog dialog(*this, window_->find_text, window_->find_match_case);
  dialog.exec();
}

SaveResult DocumentView::SaveAs(const std::string& path, SaveFormat format) {
  Document* d = document();
  if (!d) return SaveResult::kFailed;
  return View_SaveDocument(window_, *d, path, format);
}

void DocumentView::SaveAsDialog() {
  Document* d = document();
  if (!d) return;
  const bool japanese = Prefs().use_japanese_dlgmsg;
  // The HTML filter is offered only when the document has a source; otherwise Plain text is the
  // only choice.
  const QString html = japanese ? QStringLiteral("HTML (*.htm *.html)")
                                : QStringLiteral("HTML files (*.htm *.html)");
  const QString text =
      japanese ? QStringLiteral("テキスト (*.txt)") : QStringLiteral("Plain text (*.txt)");
  QStringList filters;
  if (d->source) filters << html;
  filters << text;
  QString chosen_filter;
  const QString path = QFileDialog::getSaveFileName(
      this, japanese ? QStringLiteral("ファイル名を付けて保存") : QStringLiteral("Save As"),
      QString(), filters.join(QStringLiteral(";;")), &chosen_filter);
  if (path.isEmpty()) return;
  // The path is passed in the local file-name encoding; any filter other than the HTML one,
  // including none, saves as text.
  SaveAs(QFile::encodeName(path).toStdString(),
         chosen_filter == html ? SaveFormat::kHtml : SaveFormat::kText);
}

}  // namespace kv::shell

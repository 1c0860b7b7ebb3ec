// The Qt widgets of a document's form controls: children of the document view's
// viewport, placed where layout put their elements and moved as the view scrolls.
// They are the ControlHost of their window: what the user does goes to the engine's
// control records (forms.h), and the engine's own changes (reset, radio groups,
// the tab order) come back through it. Pictures of map images are handled here
// too: what a click on one does, and the target shown while the pointer is over it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <map>
#include <optional>

#include "forms/control_host.h"

class QWidget;

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class FormWidgets final : public QObject, public ControlHost {
 public:
  // `viewport` is the view's; `window` the record the view shows.
  FormWidgets(BrowserWindow* window, QWidget* viewport);
  ~FormWidgets() override;

  // The widgets of the document shown: made when it changed, then moved to where
  // layout put their elements (document coordinates less the scroll position).
  void Place();
  void WindowDestroyed();
  // The widget of control `element`, or null (for tests).
  QWidget* WidgetOf(int element) const;

  // ControlHost.
  void ControlChanged(const Document& document, int element) override;
  void FocusControl(const Document& document, int element) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rebuild(Document* document);
  QWidget* Make(Document& document, int element);
  void Show(int element, QWidget* widget);
  int ElementOf(QObject* widget) const;

  BrowserWindow* window_;
  QWidget* viewport_;
  const Document* document_ = nullptr;
  std::map<int, QWidget*> widgets_;  // by element
  bool updating_ = false;            // the engine sets a widget: no echo back
};

// The control metrics of the application's font; installed by the first view.
void FormWidgets_InstallMetrics();

// A click at view point `at` on the shown document's map picture or image button:
// the map target loaded, the form submitted, or the user told to load the
// picture first. True when it was such a picture.
bool FormWidgets_ImageClicked(BrowserWindow* window, QPoint at);
// The pointer is at view point `at`: over a map picture the status bar shows the
// target there (or that the picture submits a form). False when it is over none.
bool FormWidgets_PointerMoved(BrowserWindow* window, QPoint at);

}  // namespace kv::shell

// The URL bar of a frame's toolbar strip: the Back and Forward buttons, the
// "URL:" field and the busy animation. The field shows the window's address;
// Enter takes what the user typed (Shift+Enter into a new window, Ctrl+Enter to
// disk), Escape gives the typing up, and losing the focus outside the strip
// puts the address back. The field never keeps the browser's own shortcuts to
// itself: only the editing keys (cut, copy, paste, select all) act on it.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>

#include "ui/url_input.h"

class QLabel;
class QToolButton;

namespace kv::shell {

class BusyAnimation;

class UrlField final : public QLineEdit {
 public:
  explicit UrlField(QWidget* parent = nullptr);

  // Called with the typed text and how Enter was pressed, after the focus left.
  std::function<void(const QString& text, UrlEnter how)> on_enter;
  // Called for Escape and Enter: the focus goes back to the document.
  std::function<void()> on_leave;
  // Called when the field should show the window's address again.
  std::function<void()> on_restore;
  // Where the focus may go without the field being restored (the toolbar strip).
  QWidget* strip = nullptr;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool taking_ = false;  // Enter is being handled: the focus loss is part of it
};

class UrlBar final : public QWidget {
 public:
  explicit UrlBar(QWidget* parent = nullptr);

  UrlField* field() const { return field_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* forwardButton() const { return forward_; }
  BusyAnimation* animation() const { return animation_; }

  // Shows an address (all of it selected, not modified); a field with the focus
  // first leaves its text in the shared buffer of the Open URL prompt.
  void showAddress(const QString& url);

 private:
  QToolButton* back_;
  QToolButton* forward_;
  QLabel* label_;
  UrlField* field_;
  BusyAnimation* animation_;
};

// The last text taken from a URL field or the Open URL prompt; the next prompt
// starts with it.
QString& UrlBar_SharedText();

}  // namespace kv::shell

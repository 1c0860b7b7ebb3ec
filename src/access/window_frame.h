// What the window record asks of the window on the screen: its frame, bars and
// document view. The shell implements it for each window it shows; a window
// without one (the dump mode, engine tests) simply has no view.
#pragma once

#include <string_view>

#include "core/status.h"

namespace kv {

class Document;

class WindowFrame : public StatusDisplay {
 public:
  // The frame's caption shows the window's title text (engine bytes).
  virtual void SetTitle(std::string_view /*title*/) {}
  // The command states and the buttons follow the window's state.
  virtual void RefreshCommands() {}
  // The bars show the window's state again (URL text, buttons).
  virtual void RefreshFrame() {}
  // Lays the document out and draws it; the second only when it needs it.
  virtual void LayOut(Document& /*document*/) {}
  virtual void LayOutIfNeeded(Document& /*document*/) {}
  // Draws the whole view again as it is.
  virtual void RedrawView() {}
  // Brings an element (0: the top) to the top of the view.
  virtual void ScrollToElement(Document& /*document*/, int /*element*/) {}
  // The document's form controls are shown in the view.
  virtual void ShowFormControls(Document& /*document*/) {}
  // The busy animation around a message box: the first says whether it ran.
  virtual bool StopAnimation() { return false; }
  virtual void RestoreAnimation(bool /*was_running*/) {}
  // The window record goes: the frame must forget it.
  virtual void WindowDestroyed() {}
};

}  // namespace kv

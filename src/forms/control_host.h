// What the forms code asks of the widgets that show a document's controls, and of
// the fonts they are measured with. The shell implements both with Qt; tests use
// the in-memory host of tests/forms and the fixed metrics below.
//
// What a control shows (its text, its check, its chosen entries) is kept in the
// engine's control record, not in the widget: the widget writes every change the
// user makes through Form_SetText/SetChecked/SetSelected (forms.h), and the engine
// tells the host when it changed a control itself (reset, a radio group). So the
// state survives the widgets being hidden or rebuilt, and printing and tests read
// it without any widget.
#pragma once

#include <string_view>

namespace kv {

class Document;
struct BrowserWindow;

class ControlHost {
 public:
  virtual ~ControlHost() = default;
  // The engine changed what control `element` of `document` shows: show it again.
  virtual void ControlChanged(const Document& document, int element) = 0;
  // Tab order: the control takes the keyboard focus and is scrolled into view.
  virtual void FocusControl(const Document& document, int element) = 0;
};

// The host that shows the controls of `window`'s documents; null detaches it.
void Forms_SetHost(BrowserWindow* window, ControlHost* host);
ControlHost* Forms_Host(BrowserWindow* window);

// The font metrics control sizes are made from (pixels).
class ControlMetrics {
 public:
  virtual ~ControlMetrics() = default;
  virtual int AverageCharWidth() const = 0;
  virtual int CharHeight() const = 0;
  // The width of a caption (engine bytes).
  virtual int TextWidth(std::string_view text) const = 0;
  virtual int ScrollBarWidth() const = 0;
};

// Fixed metrics (7 x 16 pixels a character, 16-pixel scroll bars): the default
// until the shell installs the real ones, and what tests measure with.
class FixedControlMetrics final : public ControlMetrics {
 public:
  int AverageCharWidth() const override { return 7; }
  int CharHeight() const override { return 16; }
  int TextWidth(std::string_view text) const override { return 7 * static_cast<int>(text.size()); }
  int ScrollBarWidth() const override { return 16; }
};

// The installed metrics; null goes back to the fixed ones.
const ControlMetrics& Forms_Metrics();
void Forms_SetMetrics(const ControlMetrics* metrics);

}  // namespace kv

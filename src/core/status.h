// The status stack of a window: what it is doing now, how far it has got, and how
// busy it is. Every operation that works for a window pushes an entry when it
// begins and pops it when it ends (also on failure and abort). The top entry is
// what the status bar shows and defines the window's busy level: 0 idle, 1
// background work, 2 an ordinary load, 3 a blocking operation.
//
// The stack's storage belongs to the window record (a StatusStack in it), which
// the core cannot see: the window module installs a resolver that finds a
// window's stack. What the stack shows goes to the window's StatusDisplay (its
// status bar, Stop button, busy animation and cursor), or, while an automation
// client asked for the window's progress, to the program's StatusProgressSink.
//
// All operations do nothing for a null window or one without a stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct BrowserWindow;

// The longest transient text kept, in bytes.
inline constexpr std::size_t kStatusTransientMax = 256;

// One entry. Its displayed percentage at a position is
// low + position * (high - low) / total.
struct StatusFrame {
  int low = 0;       // 0..99
  int high = 100;    // low..100
  int total = 1;     // at least 1
  int position = 0;  // 0..total
  int level = 1;
  std::string text;
};

// What shows a window's status; the frame of the window implements it.
class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  // The text pane shows Status_ShownText again.
  virtual void DrawStatusText() {}
  // The gauge at `percent` (0..100), or cleared (-1).
  virtual void DrawGauge(int /*percent*/) {}
  // The stack became non-empty or empty: the Stop button is enabled or disabled
  // and the busy animation started or stopped.
  virtual void SetBusy(bool /*busy*/) {}
  // The cursor depends on the busy level: the frame is asked for it again.
  virtual void ReshowCursor() {}
};

// A window's stack and what goes with it; kept by the window record.
struct StatusStack {
  std::vector<StatusFrame> frames;  // back() is the top
  std::string transient;            // at most kStatusTransientMax bytes; empty: none
  int gauge_percent = 0;            // last drawn
  // Non-empty while an automation client receives this window's progress. Its
  // progress begins when the window's stack stops being empty and ends when it is
  // empty again; then the name is cleared.
  std::string progress_client;
  bool progress_begun = false;
  StatusDisplay* display = nullptr;  // none: nothing is drawn
};

// Where progress goes while a window has a progress client (the automation
// interface installs it). The defaults send nothing.
class StatusProgressSink {
 public:
  virtual ~StatusProgressSink() = default;
  virtual void BeginProgress(BrowserWindow* /*window*/, std::string_view /*client*/,
                             std::string_view /*text*/) {}
  virtual void SetProgressRange(BrowserWindow* /*window*/, std::string_view /*client*/,
                                int /*range*/) {}
  virtual void MakingProgress(BrowserWindow* /*window*/, std::string_view /*client*/,
                              std::string_view /*text*/, int /*percent*/) {}
  virtual void EndProgress(BrowserWindow* /*window*/, std::string_view /*client*/) {}
};
// Null restores the sink that sends nothing.
void Status_SetProgressSink(StatusProgressSink* sink);

using StatusStackResolver = StatusStack* (*)(BrowserWindow* window);
void Status_SetResolver(StatusStackResolver resolver);

// `text` nullopt: the top's text (empty when the stack is empty). Level -1: the
// top's level (1 on an empty stack); any other level is raised to the top's.
void Status_Push(BrowserWindow* window, int level, std::optional<std::string_view> text);
void Status_Pop(BrowserWindow* window);
// Level -1 keeps the level.
void Status_SetText(BrowserWindow* window, int level, std::string_view text);
void Status_SetLevels(BrowserWindow* window, int level, int count);
void Status_SetRange(BrowserWindow* window, int low, int high, int total);
void Status_Advance(BrowserWindow* window, int position);
int Status_Level(BrowserWindow* window);
// A transient text (menu help, a link under the pointer); empty clears it.
void Status_ShowText(BrowserWindow* window, std::string_view text);

// What the text pane shows: the transient text, else the top's text, else nothing.
std::string Status_ShownText(BrowserWindow* window);
// The top's displayed percentage, or -1 when the stack is empty.
int Status_Percent(BrowserWindow* window);
// Entries pushed and not yet popped in all windows together.
int Status_PushCount();
// Pops every entry left on a window's stack (the window goes).
void Status_Clear(BrowserWindow* window);

}  // namespace kv

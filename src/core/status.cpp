// The status stack; see status.h.
#include "core/status.h"

#include <algorithm>
#include <cstdint>

#include "core/dbcs.h"

namespace kv {

namespace {

// Program-wide status state: the resolver and sink installed by other modules, and push_count,
// which counts entries in all windows together rather than per stack.
struct State {
  StatusStackResolver resolver = nullptr;
  StatusProgressSink* sink = nullptr;
  int push_count = 0;
};

// A function-local static, so the state exists on first use whatever order the other modules
// install their parts in.
State& S() {
  static State state;
  return state;
}

// With no sink installed, calls go to an instance of the base class, whose methods send nothing,
// so callers never test for null.
StatusProgressSink& Sink() {
  static StatusProgressSink silent;
  return S().sink ? *S().sink : silent;
}

// Null when the window is null or no resolver is installed yet; every public operation returns
// early on that null.
StatusStack* StackOf(BrowserWindow* window) {
  if (window == nullptr || S().resolver == nullptr) return nullptr;
  return S().resolver(window);
}

// 64-bit arithmetic: a position may be a byte count near INT_MAX.
int PercentAt(const StatusFrame& f, int position) {
  // Example: low 20, high 60, total 1000, position 250 gives 20 + 250 * 40 / 1000 = 30; a total
  // below 1 is taken as 1, so there is no division by zero.
  std::int64_t span = f.high - f.low;
  return static_cast<int>(f.low + std::int64_t{position} * span / std::max(f.total, 1));
}

std::string ShownText(const StatusStack& s) {
  // The transient text hides the top entry's text until it is cleared, but does not replace it.
  if (!s.transient.empty()) return s.transient;
  return s.frames.empty() ? std::string() : s.frames.back().text;
}

// While an automation client follows the window, text and gauge go to it instead
// of the status bar, and the remembered percentage stays as it was.
void DrawText(BrowserWindow* window, StatusStack& s) {
  if (s.progress_begun) {
    if (!s.frames.empty()) {
      Sink().MakingProgress(window, s.progress_client, ShownText(s),
                            PercentAt(s.frames.back(), s.frames.back().position));
    }
    return;
  }
  if (s.display) s.display->DrawStatusText();
}

void DrawGauge(BrowserWindow* window, StatusStack& s, int percent) {
  if (s.progress_begun) {
    if (!s.frames.empty()) {
      // The client gets the top's own text here, while DrawText sends ShownText, which may be the
      // transient text.
      Sink().MakingProgress(window, s.progress_client, s.frames.back().text, percent);
    }
    return;
  }
  s.gauge_percent = percent;
  if (s.display) s.display->DrawGauge(percent);
}

void ClearTransient(BrowserWindow* window, StatusStack& s) {
  s.transient.clear();
  DrawText(window, s);
}

void ReshowCursor(StatusStack& s) {
  if (s.display) s.display->ReshowCursor();
}

// Draws everything from the top entry: the gauge at its current percentage, the text and the busy
// state; an empty stack clears the gauge with -1 and reports not busy.
void Redraw(BrowserWindow* window, StatusStack& s) {
  if (!s.frames.empty()) {
    const StatusFrame& top = s.frames.back();
    DrawGauge(window, s, PercentAt(top, top.position));
    // Level 3, a blocking operation, drops any transient text so the pane shows the operation's
    // own text.
    if (top.level > 2) {
      ClearTransient(window, s);
    } else {
      DrawText(window, s);
    }
    if (s.display) s.display->SetBusy(true);
  } else {
    DrawGauge(window, s, -1);
    DrawText(window, s);
    if (s.display) s.display->SetBusy(false);
  }
}

// The range of the top entry, mapped into the part of the gauge that the entry
// below it covers.
void SetRange(StatusStack& s, int low, int high, int total) {
  StatusFrame& top = s.frames.back();
  // low is kept to 0..99 and, when an entry lies below, passed through that entry's PercentAt; a
  // high below the result or above 100 becomes 100, a total of 0 or less becomes 1, and the
  // position restarts at 0.
  low = std::clamp(low, 0, 99);
  if (s.frames.size() > 1) low = PercentAt(s.frames[s.frames.size() - 2], low);
  if (high < low || high > 100) high = 100;
  top.low = low;
  top.high = high;
  top.total = total <= 0 ? 1 : total;
  top.position = 0;
}

}  // namespace

void Status_SetProgressSink(StatusProgressSink* sink) {
  S().sink = sink;
}

void Status_SetResolver(StatusStackResolver resolver) {
  S().resolver = resolver;
}

void Status_Push(BrowserWindow* window, int level, std::optional<std::string_view> text) {
  StatusStack* s = StackOf(window);
  if (!s) return;
  StatusFrame entry;
  if (text) {
    entry.text.assign(*text);
  } else if (!s->frames.empty()) {
    entry.text = s->frames.back().text;
  }
  // An empty stack counts as level 1, so a -1 push on it gets level 1. Example: with the top at
  // level 3, a push with level 2 gets 3.
  int top_level = s->frames.empty() ? 1 : s->frames.back().level;
  if (level == -1) {
    entry.level = top_level;
  } else {
    // Levels never drop while pushing: an inner step of a blocking load blocks too.
    entry.level = s->frames.empty() ? level : std::max(level, top_level);
  }
  // Each window's operation is its own: another window's work neither delays its
  // begin nor its end.
  if (!s->progress_client.empty() && s->frames.empty() && !s->progress_begun) {
    // Progress begins only on the push that makes the stack non-empty, and only once while the
    // client name stays set.
    s->progress_begun = true;
    Sink().BeginProgress(window, s->progress_client, entry.text);
    Sink().SetProgressRange(window, s->progress_client, 100);
  }
  ++S().push_count;
  s->frames.push_back(std::move(entry));
  // Called after the push, so the entry below is the parent: the new entry starts with low equal
  // to the parent's PercentAt at 0, which is the parent's own low, and high 100.
  SetRange(*s, 0, 100, 1);
  ReshowCursor(*s);
  Redraw(window, *s);
}

void Status_Pop(BrowserWindow* window) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return;
  // The guard keeps the program-wide count from going below zero.
  if (S().push_count > 0) --S().push_count;
  s->frames.pop_back();
  // When the last entry goes, the client gets EndProgress and the name is cleared, so a later push
  // begins no progress until a name is set again.
  if (s->progress_begun && s->frames.empty()) {
    // Progress goes to a client for one operation only.
    std::string client = std::move(s->progress_client);
    s->progress_client.clear();
    s->progress_begun = false;
    Sink().EndProgress(window, client);
  }
  ReshowCursor(*s);
  Redraw(window, *s);
}

void Status_SetText(BrowserWindow* window, int level, std::string_view text) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return;
  StatusFrame& top = s->frames.back();
  top.text.assign(text);
  // The text is drawn before the level changes; a level above 2 then clears the transient text
  // through ClearTransient, which draws again.
  DrawText(window, *s);
  if (level != -1) top.level = level;
  if (top.level > 2) {
    ClearTransient(window, *s);
  } else {
    ReshowCursor(*s);
  }
}

void Status_SetLevels(BrowserWindow* window, int level, int count) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return;
  // count is kept to 0..size: count 5 on 3 entries sets all 3, while a negative count sets none
  // but still redraws.
  int n = std::min<int>(std::max(count, 0), static_cast<int>(s->frames.size()));
  for (int i = 0; i < n; ++i)
    s->frames[s->frames.size() - 1 - static_cast<std::size_t>(i)].level = level;
  if (s->frames.back().level > 2) {
    ClearTransient(window, *s);
  } else {
    DrawText(window, *s);
  }
  ReshowCursor(*s);
}

void Status_SetRange(BrowserWindow* window, int low, int high, int total) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return;
  SetRange(*s, low, high, total);
  const StatusFrame& top = s->frames.back();
  DrawGauge(window, *s, PercentAt(top, top.position));
}

void Status_Advance(BrowserWindow* window, int position) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return;
  StatusFrame& top = s->frames.back();
  // Beyond its total the gauge would leave the range the entry was given.
  position = std::clamp(position, 0, top.total);
  // Example: low 0, high 100, total 1000: positions 1 to 9 give 0 percent, the same as position 0,
  // so they are ignored and the position is not stored.
  int next = PercentAt(top, position);
  if (next <= PercentAt(top, top.position)) return;  // the gauge never moves back
  top.position = position;
  DrawGauge(window, *s, next);
}

int Status_Level(BrowserWindow* window) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return 0;
  return s->frames.back().level;
}

void Status_ShowText(BrowserWindow* window, std::string_view text) {
  StatusStack* s = StackOf(window);
  if (!s) return;
  // Dbcs_FitLength decides how much of the text is kept within kStatusTransientMax bytes; the rest
  // is dropped.
  std::string_view kept = text.substr(0, Dbcs_FitLength(text, kStatusTransientMax));
  // Repeating the same non-empty text draws nothing; an empty text always redraws, bringing the
  // pane back to the top's text.
  if (!kept.empty() && kept == s->transient) return;
  s->transient.assign(kept);
  DrawText(window, *s);
}

std::string Status_ShownText(BrowserWindow* window) {
  StatusStack* s = StackOf(window);
  return s ? ShownText(*s) : std::string();
}

int Status_Percent(BrowserWindow* window) {
  StatusStack* s = StackOf(window);
  if (!s || s->frames.empty()) return -1;
  return PercentAt(s->frames.back(), s->frames.back().position);
}

int Status_PushCount() {
  return S().push_count;
}

void Status_Clear(BrowserWindow* window) {
  StatusStack* s = StackOf(window);
  // Each pop goes through Status_Pop, so push_count falls, progress ends and the display is
  // redrawn as for ordinary pops.
  while (s && !s->frames.empty())
    Status_Pop(window);
}

}  // namespace kv

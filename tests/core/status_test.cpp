// The status stack: levels, nested progress ranges, what the status bar is told,
// and progress sent to an automation client instead.
#include "core/status.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace kv {
namespace {

// Windows are only keys here; the window record is another module's.
BrowserWindow* FakeWindow(int n) {
  static char windows[4];
  return reinterpret_cast<BrowserWindow*>(&windows[n]);
}

StatusStack stacks[2];

StatusStack* Resolve(BrowserWindow* window) {
  if (window == FakeWindow(0)) return &stacks[0];
  if (window == FakeWindow(1)) return &stacks[1];
  return nullptr;
}

class RecordingDisplay : public StatusDisplay {
 public:
  void DrawStatusText() override { log += "text "; }
  void DrawGauge(int percent) override { log += "gauge " + std::to_string(percent) + " "; }
  void SetBusy(bool busy) override { log += busy ? "busy " : "idle "; }
  std::string log;
};

class RecordingSink : public StatusProgressSink {
 public:
  void BeginProgress(BrowserWindow*, std::string_view client, std::string_view text) override {
    log += "begin " + std::string(client) + " " + std::string(text) + "; ";
  }
  void SetProgressRange(BrowserWindow*, std::string_view, int range) override {
    log += "range " + std::to_string(range) + "; ";
  }
  void MakingProgress(BrowserWindow*, std::string_view, std::string_view text,
                      int percent) override {
    log += "progress " + std::string(text) + " " + std::to_string(percent) + "; ";
  }
  void EndProgress(BrowserWindow*, std::string_view client) override {
    log += "end " + std::string(client) + "; ";
  }
  std::string log;
};

class StatusTest : public ::testing::Test {
 protected:
  StatusTest() {
    for (StatusStack& s : stacks)
      s = StatusStack();
    stacks[0].display = &display;
    Status_SetResolver(Resolve);
    Status_SetProgressSink(&sink);
  }
  ~StatusTest() override {
    Status_Clear(w);
    Status_Clear(other);
    Status_SetResolver(nullptr);
    Status_SetProgressSink(nullptr);
  }
  std::string TakeDisplayLog() { return std::exchange(display.log, ""); }

  RecordingDisplay display;
  RecordingSink sink;
  BrowserWindow* w = FakeWindow(0);
  BrowserWindow* other = FakeWindow(1);
};

TEST_F(StatusTest, LevelsNeverDropWhilePushingAndSetLevelsLowersThem) {
  EXPECT_EQ(Status_Level(w), 0);
  Status_Push(w, 3, "loading");
  Status_Push(w, 1, "images");
  EXPECT_EQ(Status_Level(w), 3);
  Status_SetLevels(w, 1, 2);
  EXPECT_EQ(Status_Level(w), 1);
  EXPECT_EQ(stacks[0].frames[0].level, 1);
  // No text: the top's; level -1: the top's.
  Status_Push(w, -1, std::nullopt);
  EXPECT_EQ(stacks[0].frames.back().text, "images");
  EXPECT_EQ(Status_Level(w), 1);
  EXPECT_EQ(Status_PushCount(), 3);
  Status_Pop(w);
  Status_Pop(w);
  Status_Pop(w);
  Status_Pop(w);  // on an empty stack: nothing, and the count stays right
  EXPECT_EQ(Status_Level(w), 0);
  EXPECT_EQ(Status_PushCount(), 0);
  // A window without a stack, and no window at all.
  Status_Push(nullptr, 3, "x");
  Status_Push(FakeWindow(2), 3, "x");
  EXPECT_EQ(Status_PushCount(), 0);
}

TEST_F(StatusTest, AnEntryOnTopMapsItsRangeIntoTheEntryBelow) {
  Status_Push(w, 2, "outer");
  Status_SetRange(w, 40, 60, 1);
  Status_Push(w, 2, "inner");
  EXPECT_EQ(Status_Percent(w), 40);
  Status_SetRange(w, 0, 100, 4);
  EXPECT_EQ(stacks[0].frames.back().low, 40);
  EXPECT_EQ(stacks[0].frames.back().high, 100);
  Status_Advance(w, 2);
  EXPECT_EQ(Status_Percent(w), 70);
  TakeDisplayLog();
  Status_Advance(w, 1);  // the gauge never moves back
  EXPECT_EQ(Status_Percent(w), 70);
  EXPECT_EQ(TakeDisplayLog(), "");
  Status_Advance(w, 1000);  // past the total: the end of the range, not beyond
  EXPECT_EQ(Status_Percent(w), 100);

  Status_Pop(w);
  Status_SetRange(w, -5, 500, 0);
  EXPECT_EQ(stacks[0].frames.back().low, 0);
  EXPECT_EQ(stacks[0].frames.back().high, 100);
  EXPECT_EQ(stacks[0].frames.back().total, 1);
  // Byte counts near the int limit do not overflow the arithmetic.
  Status_SetRange(w, 0, 100, 2000000000);
  Status_Advance(w, 1999999999);
  EXPECT_EQ(Status_Percent(w), 99);
}

TEST_F(StatusTest, TheStatusBarIsToldWhatToShow) {
  Status_Push(w, 2, "loading");
  EXPECT_EQ(TakeDisplayLog(), "gauge 0 text busy ");
  EXPECT_EQ(Status_ShownText(w), "loading");

  Status_ShowText(w, "link under the pointer");
  Status_ShowText(w, "link under the pointer");  // the same again: nothing
  EXPECT_EQ(TakeDisplayLog(), "text ");
  EXPECT_EQ(Status_ShownText(w), "link under the pointer");
  // A blocking level hides it.
  Status_SetText(w, 3, "blocked");
  EXPECT_EQ(Status_ShownText(w), "blocked");

  Status_Pop(w);
  EXPECT_EQ(TakeDisplayLog(), "text text gauge -1 text idle ");
  EXPECT_EQ(Status_ShownText(w), "");

  // A transient text is kept to 256 bytes, never half a double-byte character.
  std::string japanese = "a";
  for (int i = 0; i < 128; ++i)
    japanese += platform::Sjis("あ");
  Status_ShowText(w, japanese);
  EXPECT_EQ(stacks[0].transient.size(), 255u);
  Status_ShowText(w, "");
  EXPECT_EQ(Status_ShownText(w), "");
}

TEST_F(StatusTest, ProgressGoesToAnAutomationClientForOneOperation) {
  stacks[0].progress_client = "APP";
  Status_Push(w, 3, "Accessing");
  Status_Push(w, 3, "Reading");
  Status_SetRange(w, 0, 100, 4);
  Status_Advance(w, 2);
  EXPECT_EQ(sink.log,
            "begin APP Accessing; range 100; progress Accessing 0; progress Accessing 0; "
            "progress Reading 0; progress Reading 0; progress Reading 0; progress Reading 50; ");
  // The status bar draws nothing meanwhile.
  EXPECT_EQ(TakeDisplayLog(), "busy busy ");

  // Another window's work neither delays the end nor starts the progress again.
  Status_Push(other, 1, "elsewhere");
  Status_Pop(w);
  EXPECT_EQ(sink.log.find("end"), std::string::npos);
  Status_Pop(w);
  EXPECT_NE(sink.log.find("end APP; "), std::string::npos);
  EXPECT_TRUE(stacks[0].progress_client.empty());
  sink.log.clear();
  Status_Pop(other);
  EXPECT_EQ(sink.log, "");

  // Each window's operation is its own: two windows with clients begin and end
  // apart, whatever the other does.
  stacks[0].progress_client = "APP";
  stacks[1].progress_client = "OTHER";
  Status_Push(w, 3, "one");
  Status_Push(other, 3, "two");
  EXPECT_EQ(sink.log,
            "begin APP one; range 100; progress one 0; progress one 0; "
            "begin OTHER two; range 100; progress two 0; progress two 0; ");
  sink.log.clear();
  Status_Pop(other);
  EXPECT_EQ(sink.log, "end OTHER; ");
  sink.log.clear();
  Status_Pop(w);
  EXPECT_NE(sink.log.find("end APP; "), std::string::npos);
  EXPECT_TRUE(stacks[0].progress_client.empty());
  // From then on the window draws its own status bar again.
  TakeDisplayLog();
  Status_Push(w, 3, "own");
  EXPECT_EQ(TakeDisplayLog(), "gauge 0 text busy ");
}

}  // namespace
}  // namespace kv

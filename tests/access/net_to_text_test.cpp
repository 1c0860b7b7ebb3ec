// The line-end converter: every line end becomes one CR, whatever the blocks.
#include <string>

#include <gtest/gtest.h>

#include "access/net_to_text.h"
#include "access/stream_classes.h"
#include "recording_stream.h"

namespace kv {
namespace {

using test::Recording;
using test::RecordingStream;

StreamPtr Wrapped(Recording* recording) {
  return NetToText_New(
      std::make_unique<RecordingStream>(StreamClass_For(StreamKind::kPlainText), recording));
}

TEST(NetToTextTest, EverySplitOfTheInputGivesTheSameOutput) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"a\nb\r\nc\n", "a\rb\rc\r"},
      {"a\rb\r\r\nc\n\rd\r", "a\rb\r\rc\r\rd\r"},
      {"\n\n\r\n\r\r", "\r\r\r\r\r"},
      {"no line end", "no line end"},
  };
  for (const Case& c : cases) {
    const std::string& in = c.input;
    for (std::size_t i = 0; i <= in.size(); ++i) {
      for (std::size_t j = i; j <= in.size(); ++j) {
        Recording recording;
        StreamPtr stream = Wrapped(&recording);
        stream->PutBlock(std::string_view(in).substr(0, i));
        stream->PutBlock(std::string_view(in).substr(i, j - i));
        stream->PutBlock(std::string_view(in).substr(j));
        Stream_Finish(std::move(stream));
        EXPECT_EQ(recording.bytes, c.output) << "split at " << i << " and " << j;
        EXPECT_EQ(recording.finished, 1);
      }
    }
    Recording by_char;
    StreamPtr stream = Wrapped(&by_char);
    for (char ch : in)
      stream->PutChar(ch);
    Stream_Finish(std::move(stream));
    EXPECT_EQ(by_char.bytes, c.output) << "one character at a time";
  }
}

TEST(NetToTextTest, ALineFeedAfterACrAtTheEndOfABlockIsDropped) {
  Recording recording;
  StreamPtr stream = Wrapped(&recording);
  EXPECT_EQ(stream->PutBlock(std::string_view("a\r")), 1);
  EXPECT_EQ(stream->PutBlock(std::string_view("\nb")), 1);
  EXPECT_EQ(stream->PutBlock(std::string_view("\n")), 1);
  EXPECT_EQ(stream->PutString("c"), 1);
  EXPECT_EQ(recording.bytes, "a\rb\rc");
  recording.answer = 0;  // the wrapped stream has had enough: its answer comes back
  EXPECT_EQ(stream->PutBlock(std::string_view("d")), 0);
  Stream_Abort(std::move(stream), -7);
  EXPECT_EQ(recording.aborted, 1);
  EXPECT_EQ(recording.abort_code, -7);
  EXPECT_EQ(recording.finished, 0);
}

TEST(NetToTextTest, ItShowsTheProgressTextsOfTheStreamItWraps) {
  Recording recording;
  const StreamClass& inner = StreamClass_For(StreamKind::kPlainText, false);
  StreamPtr stream = NetToText_New(std::make_unique<RecordingStream>(inner, &recording));
  EXPECT_EQ(stream->Class().name, "NetToText");
  EXPECT_EQ(stream->Class().progress_text, inner.progress_text);
  EXPECT_EQ(stream->Class().progress_text_sized, inner.progress_text_sized);
  EXPECT_EQ(NetToText_New(nullptr), nullptr);
}

}  // namespace
}  // namespace kv

// Copying a body into the stream stack, and the progress and size texts it shows.
#include <string>

#include <gtest/gtest.h>

#include "access/body_copy.h"
#include "access/load_request.h"
#include "access/progress.h"
#include "access/stream_classes.h"
#include "access/url_record.h"
#include "fake_connection.h"
#include "platform/text_codec.h"
#include "recording_stream.h"
#include "support/prefs_guard.h"
#include "support/test_loop.h"

namespace kv {
namespace {

using test::FakeConnection;
using test::Recording;

// These are globals because MakeRecording and AnswerStartup are plain functions that cannot
// capture the fixture; the constructor resets all three before each test.
Recording recording;
StreamClass with_startup;  // the plain text class with a start-up step
int startup_answer = 1;

// Stores the answer through the start-up data's result pointer on STATE_INIT and is done in that
// one step.
int AnswerStartup(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_INIT) *FrameData_As<StreamStartupData>(data).result = startup_answer;
  return STATE_DONE;
}

// Installed for the present converter, so each body copied for presentation lands in a
// RecordingStream of with_startup that writes into recording.
StreamPtr MakeRecording(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom, FormatAtom,
                        StreamPtr) {
  return std::make_unique<test::RecordingStream>(with_startup, &recording);
}

class BodyCopyTest : public test::EngineTest {
 protected:
  BodyCopyTest() {
    recording = Recording();
    with_startup = StreamClass_For(StreamKind::kPlainText);
    startup_answer = 1;
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, MakeRecording);
    url = UrlRecord_New("http://h/doc.txt");
    request = LoadRequest_New();
    request->url = url.get();
  }
  // Removes the constructor again so that later tests do not reach the recording stream.
  ~BodyCopyTest() override { Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr); }

  int Copy(const char* type = "text/plain") {
    // Starts at a value no test expects, so a copy that never stores its result fails the check.
    int result = 12345;
    copier = Async_CreateThread(
        Body_Copy, std::make_unique<BodyCopyData>(Format_Atom(type), 9, request.get(), &result),
        nullptr);
    // Runs the thread until nothing more can run, and the result is read only afterwards; copier
    // stays set so that a hanging thread can be destroyed.
    RunUntilIdle();
    return result;
  }

  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  AsyncThread* copier = nullptr;
};

TEST_F(BodyCopyTest, TextIn7bitOr8bitGetsTheLineEndConverterUnlessBytesAreAskedFor) {
  {
    // The line-end converter turns CRLF and LF into CR, even when the CR and the LF arrive in
    // different receives.
    FakeConnection connection({"a\r", "\nb\n"});
    request->transfer_encoding = Format_Atom("8BIT");  // any case
    EXPECT_EQ(Copy(), 0);
    EXPECT_EQ(recording.bytes, "a\rb\r");
    EXPECT_EQ(recording.finished, 1);
  }
  {
    recording = Recording();
    FakeConnection connection({"a\r", "\nb\n"});
    // With kLoadRawBytes nothing is converted, and the CRLF and LF come through as sent.
    request->flags = kLoadRawBytes;
    EXPECT_EQ(Copy(), 0);
    EXPECT_EQ(recording.bytes, "a\r\nb\n");
    EXPECT_EQ(recording.blocks, (std::vector<std::size_t>{2, 3}));  // one block per receive
  }
  {
    recording = Recording();
    FakeConnection connection({"a\r\n"});
    request->flags = 0;
    // A binary transfer encoding gets no converter even without kLoadRawBytes.
    request->transfer_encoding = Format_Atom("binary");
    Copy();
    EXPECT_EQ(recording.bytes, "a\r\n");
  }
}

TEST_F(BodyCopyTest, DeliveryStopsWhenTheLengthHasArrivedOrTheStreamHasHadEnough) {
  {
    FakeConnection connection({"12345", "67890", "never asked for"});
    // Two receives of five bytes meet the length of 10, so the third piece is never received.
    request->content_length = 10;
    EXPECT_EQ(Copy(), 5);
    EXPECT_EQ(recording.bytes, "1234567890");
    EXPECT_EQ(connection.receives, 2);
    EXPECT_EQ(recording.finished, 1);
  }
  {
    recording = Recording();
    // A stream answer of 0 refuses more data; with no length known (0), the first block ends
    // delivery.
    recording.answer = 0;
    FakeConnection connection({"first", "second"});
    request->content_length = 0;
    EXPECT_EQ(Copy(), 5);
    EXPECT_EQ(recording.bytes, "first");
    EXPECT_EQ(recording.finished, 1);
  }
}

TEST_F(BodyCopyTest, FailuresAbortTheStream) {
  {
    // A receive failure of -1 becomes the copy's result, and the stream is aborted with code 0
    // instead of being finished.
    FakeConnection connection({"part", FakeConnection::Piece::Result(-1)});
    EXPECT_EQ(Copy(), -1);
    EXPECT_EQ(recording.bytes, "part");
    EXPECT_EQ(recording.aborted, 1);
    EXPECT_EQ(recording.abort_code, 0);
    EXPECT_EQ(recording.finished, 0);
  }
  {
    recording = Recording();
    FakeConnection connection({"part", "more"});
    // The inline image output fails with kLoadNoStream before any receive; the wanted output is
    // put back for the cases that follow.
    request->wanted_output = Format_Atom(kFormatInlineImage);
    EXPECT_EQ(Copy(), kLoadNoStream);
    EXPECT_EQ(connection.receives, 0);
    request->wanted_output = Format_Atom(kFormatPresent);
  }
  {
    recording = Recording();
    FakeConnection connection({"part"});
    // A hanging receive keeps the thread alive after RunUntilIdle; destroying the thread aborts
    // the stream with kStreamAbortThread.
    connection.hang = true;
    Copy();
    Async_DestroyThread(copier);
    EXPECT_EQ(recording.aborted, 1);
    EXPECT_EQ(recording.abort_code, kStreamAbortThread);
  }
}

TEST_F(BodyCopyTest, TheStartUpStepDecidesWhetherDeliveryBegins) {
  with_startup.startup = AnswerStartup;
  for (bool through_converter : {false, true}) {
    // Each case runs once with no transfer encoding and once through the 7bit line-end converter.
    request->transfer_encoding = through_converter ? Format_Atom("7bit") : 0;
    {
      recording = Recording();
      // A start-up answer of 0 finishes the stream without any receive, 1 lets the data through,
      // and -1 fails the copy and aborts the stream.
      startup_answer = 0;
      FakeConnection connection({"data"});
      EXPECT_EQ(Copy(), 0);
      EXPECT_EQ(connection.receives, 0) << through_converter;
      EXPECT_EQ(recording.finished, 1) << through_converter;
      EXPECT_EQ(recording.bytes, "") << through_converter;
    }
    {
      recording = Recording();
      startup_answer = 1;
      FakeConnection connection({"data"});
      EXPECT_EQ(Copy(), 0);
      EXPECT_EQ(recording.bytes, "data") << through_converter;
    }
    {
      recording = Recording();
      startup_answer = -1;
      FakeConnection connection({"data"});
      EXPECT_EQ(Copy(), -1);
      EXPECT_EQ(recording.aborted, 1) << through_converter;
    }
  }
}

TEST(SizeTextTest, Table) {
  struct Case {
    std::int64_t size;
    const char* text;
  };
  // Below 9999 bytes a comma groups the thousands, zero-padded from 999 up; above that, sizes are
  // divided and truncated: 9999/1024 is 9.76, giving 9 KB, and 1022976 is 999 KB, shown as 0.9 MB;
  // 5000000000 needs 64 bits and gives 4768.3 MB.
  const Case cases[] = {
      {1, "1 bytes"},
      {998, "998 bytes"},
      {999, "0,999 bytes"},
      {1005, "1,005 bytes"},
      {9998, "9,998 bytes"},
      {9999, "9 KB"},
      {1022975, "998 KB"},
      {1022976, "0.9 MB"},
      {1048576, "1.0 MB"},
      {2097151, "1.9 MB"},
      {2097152, "2.0 MB"},
      {5 * 1048576 + 524288, "5.5 MB"},
      {5000000000, "4768.3 MB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Size_Text(c.size), c.text) << c.size;
}

TEST(ProgressTextTest, SizeAndUrlFillTheClassTextInItsLanguage) {
  const StreamClass& english = StreamClass_For(StreamKind::kSgmlParser, false);
  // The %s%d in the URL comes out literally, a password becomes ****, and a class without progress
  // text gives an empty string.
  EXPECT_EQ(Progress_Text(english, 0, "http://h/%s%d"), "Receiving HTML document: http://h/%s%d");
  EXPECT_EQ(Progress_Text(english, 2048, "http://h/"),
            "Receiving HTML document (2,048 bytes): http://h/");
  EXPECT_EQ(Progress_Text(english, 0, "ftp://u:pw@h/f"),
            "Receiving HTML document: ftp://u:****@h/f");
  const StreamClass& japanese = StreamClass_For(StreamKind::kSgmlParser, true);
  EXPECT_EQ(Progress_Text(japanese, 10000, "http://h/"),
            platform::Sjis("HTMLドキュメントを受信中 (9 KB): http://h/"));
  EXPECT_EQ(Progress_Text(StreamClass_For(StreamKind::kNetToText), 5, "http://h/"), "");
}

}  // namespace
}  // namespace kv

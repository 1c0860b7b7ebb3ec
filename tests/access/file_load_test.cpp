// The "file" protocol in a temporary directory: escaped names, empty files, files
// without a suffix, directories, FIFOs and missing files; and the mapping of
// "file:" URLs to local file names.
#include "access/file_load.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "access/file_type.h"
#include "access/load_request.h"
#include "access/protocol.h"
#include "access/stream_classes.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/status.h"
#include "fake_window.h"
#include "platform/text_codec.h"
#include "recording_stream.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Globals, because Record is a plain function with no context. Each test and case resets them.
test::Recording recording;
FormatAtom presented = 0;
// Rebuilt in the constructor from the file-writer class, with its start-up step replaced by
// AnswerStartup.
StreamClass with_startup;  // a class whose start-up step answers `startup_answer`
int startup_answer = 1;
bool use_startup = false;

// Writes `startup_answer` when the step begins. The value decides whether the load delivers the
// file, ends without bytes, or fails.
int AnswerStartup(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_INIT) *FrameData_As<StreamStartupData>(data).result = startup_answer;
  return STATE_DONE;
}

// Uses the class with the start-up step only while `use_startup` is set.
StreamPtr Record(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom input, FormatAtom,
                 StreamPtr) {
  presented = input;
  return std::make_unique<test::RecordingStream>(
      use_startup ? with_startup : StreamClass_For(StreamKind::kPlainText), &recording);
}

class FileLoadTest : public test::WindowTest {
 protected:
  FileLoadTest() {
    recording = test::Recording();
    presented = 0;
    use_startup = false;
    with_startup = StreamClass_For(StreamKind::kFileWriter);
    with_startup.startup = AnswerStartup;
    Prefs().use_japanese_dlgmsg = false;
    FileType_InitDefaults();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Record);
  }
  ~FileLoadTest() override {
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
    FileType_FreeAll();
  }

  // Escapes the name; the first test shows a space turned into "%20".
  std::string Url(const std::string& name) { return Url_FromLocalFile(dir.path() + "/" + name); }

  // Starts the protocol on the URL in a thread of the window.
  void Start(const std::string& url_text, int flags = 0) {
    url = UrlRecord_New(url_text);
    request = LoadRequest_New();
    request->url = url.get();
    request->flags = flags;
    result = 12345;
    // Calls File_Load directly, so the protocol table plays no part in these tests.
    Async_CreateThread(File_Load, std::make_unique<LoadData>(request.get(), &result), window);
    loop.dispatchPending();
  }
  // Runs it to its end; its result.
  int Load(const std::string& url_text, int flags = 0) {
    Start(url_text, flags);
    RunUntilIdle();
    return result;
  }

  test::PrefsGuard prefs;
  test::TempDir dir;
  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  int result = 0;
};

TEST_F(FileLoadTest, AnEscapedNameIsReadAsTextTypedBySuffix) {
  test::WriteFile(dir.path() + "/my file.txt", "one\r\ntwo\n");
  std::string url_text = Url("my file.txt");
  ASSERT_NE(url_text.find("my%20file.txt"), std::string::npos);
  EXPECT_EQ(Load(url_text), kLoadHandled);
  EXPECT_EQ(presented, Format_Atom("text/plain"));
  EXPECT_EQ(recording.bytes, "one\rtwo\r");  // 7bit text: line ends converted
  EXPECT_EQ(recording.finished, 1);
  EXPECT_EQ(request->local_file, dir.path() + "/my file.txt");
  // 9 is the file's size on disk, although line-end conversion delivers only 8 bytes.
  EXPECT_EQ(request->content_length, 9);
  EXPECT_TRUE(reports.empty());
}

TEST_F(FileLoadTest, FilesByTheirNames) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
    const char* encoding;
    std::string delivered;
  };
  // Typing goes by suffix, with case ignored (".GIF"). A name without a suffix is plain text, and
  // ".zip" gets no transfer encoding. Only the text types have their line ends converted.
  const Case cases[] = {
      {"empty.htm", "", "text/html", "8bit", ""},
      {"README", "a\nb", "text/plain", "8bit", "a\rb"},
      {"picture.GIF", "GIF89a\r\n", "image/gif", "binary", "GIF89a\r\n"},
      {"archive.zip", "PK\n", "application/octet-stream", "", "PK\n"},
  };
  for (const Case& c : cases) {
    recording = test::Recording();
    test::WriteFile(dir.path() + "/" + c.name, c.bytes);
    EXPECT_EQ(Load(Url(c.name)), kLoadHandled) << c.name;
    EXPECT_EQ(Format_Name(request->content_type), c.type) << c.name;
    EXPECT_EQ(Format_Name(request->transfer_encoding), c.encoding) << c.name;
    EXPECT_EQ(recording.bytes, c.delivered) << c.name;
    EXPECT_EQ(recording.finished, 1) << c.name;
  }
  // Bytes asked for as they are: no line-end conversion.
  recording = test::Recording();
  // With kLoadRawBytes the same README keeps its "\n".
  Load(Url("README"), kLoadRawBytes);
  EXPECT_EQ(recording.bytes, "a\nb");
}

TEST_F(FileLoadTest, ALargeFileArrivesOneBlockPerStepWithProgress) {
  test::WriteFile(dir.path() + "/big.gif", std::string(10000, 'g'));
  Status_Push(window, 3, "Accessing");
  Start(Url("big.gif"));
  Async_Step();  // opens
  Async_Step();  // the first block
  EXPECT_EQ(recording.blocks, (std::vector<std::size_t>{4096}));
  // 4096 of the 10000 bytes have been read, which is 40 per cent.
  EXPECT_EQ(Status_Percent(window), 40);
  RunUntilIdle();
  // 10000 bytes make two full blocks and a last one of 1808.
  EXPECT_EQ(recording.blocks, (std::vector<std::size_t>{4096, 4096, 1808}));
  EXPECT_EQ(Status_Percent(window), 100);
  EXPECT_EQ(result, kLoadHandled);
  Status_Pop(window);
}

TEST_F(FileLoadTest, WhatIsNotARegularFileIsNotFound) {
  ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir.path() + "/pipe.txt").c_str(), 0600), 0);
  // "sub/" checks that a trailing slash does not turn the directory into something loadable.
  for (const char* name : {"sub", "sub/", "pipe.txt", "missing.htm"}) {
    reports.clear();
    std::string url_text = Url(name);
    // A FIFO with no writer would wait for ever: it is refused at once.
    EXPECT_EQ(Load(url_text), kLoadNotFound) << name;
    EXPECT_EQ(reports, (std::vector<std::string>{"36:" + url_text})) << name;
    EXPECT_EQ(recording.finished + recording.aborted, 0) << name;
  }
}

TEST_F(FileLoadTest, AnotherHostsFileGoesToFtpAndAnEscapedNulIsRefused) {
  // A file URL on another host is rewritten to ftp and reported as moved, with the host kept.
  EXPECT_EQ(Load("file://Other/pub/x"), kLoadMoved);
  EXPECT_EQ(url->current, "ftp://Other/pub/x");
  // An escaped NUL fails with -1 before any stream is made.
  EXPECT_EQ(Load(Url("a") + "%00.txt"), -1);
  EXPECT_EQ(recording.finished + recording.aborted, 0);
}

TEST_F(FileLoadTest, TheStartUpStepDecidesWhetherTheFileIsDelivered) {
  test::WriteFile(dir.path() + "/data.bin", "bytes");
  use_startup = true;
  struct Case {
    const char* name;
    int answer;
    int result;
    const char* delivered;
    int finished;
    int aborted;
  };
  // An answer of 0 delivers nothing but still finishes the stream and counts as handled. A
  // negative answer becomes the load's result and aborts the stream.
  const Case cases[] = {
      {"go on", 1, kLoadHandled, "bytes", 1, 0},
      {"the user declined", 0, kLoadHandled, "", 1, 0},
      {"it failed", -4, -4, "", 0, 1},
  };
  for (const Case& c : cases) {
    recording = test::Recording();
    startup_answer = c.answer;
    EXPECT_EQ(Load(Url("data.bin")), c.result) << c.name;
    EXPECT_EQ(recording.bytes, c.delivered) << c.name;
    EXPECT_EQ(recording.finished, c.finished) << c.name;
    EXPECT_EQ(recording.aborted, c.aborted) << c.name;
  }
}

TEST_F(FileLoadTest, AStoppedLoadAbortsItsStream) {
  test::WriteFile(dir.path() + "/big.gif", std::string(10000, 'g'));
  Start(Url("big.gif"));
  // These two steps open the file and deliver the first block, so a stream exists when the threads
  // are destroyed.
  Async_Step();
  Async_Step();
  Async_DestroyWindowThreads(window);
  EXPECT_EQ(recording.aborted, 1);
  EXPECT_EQ(recording.abort_code, kStreamAbortThread);
  EXPECT_EQ(result, -1);
}

TEST(FileLocalPathTest, UrlsToFileNames) {
  const std::string po = platform::Sjis("ポ");   // its second byte is '|'
  const std::string hyo = platform::Sjis("表");  // its second byte is '\'
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> path;
  };
  // Drive paths get '\' separators, and the trailing '/' is dropped except at a drive's root. A
  // host other than localhost or a drive letter gives no path.
  const Case cases[] = {
      {"a Linux path", "file:///home/a/b.htm", "/home/a/b.htm"},
      {"escapes decoded", "file://localhost/home/a%20b.htm", "/home/a b.htm"},
      {"localhost in any case", "file://LOCALHOST/x", "/x"},
      {"the root", "file:///", "/"},
      {"':' and '|' of a Linux name stay", "file:///tmp/a|b:c", "/tmp/a|b:c"},
      {"a drive path", "file:///C|/dir/a.htm", "C:\\dir\\a.htm"},
      {"a drive path with ':'", "file:///c:/dir/", "c:\\dir"},
      {"a drive's root stays", "file:///C|/", "C:\\"},
      {"a drive letter as the host", "file://C|/dir/a.htm", "C:\\dir\\a.htm"},
      {"a drive letter with ':' as the host", "file://d:/a.htm", "d:\\a.htm"},
      {"double-byte characters are not mapped", "file:///C|/" + po + "/" + hyo + ".txt",
       "C:\\" + po + "\\" + hyo + ".txt"},
      {"another host", "file://other/x", std::nullopt},
      {"an escaped NUL", "file:///tmp/a%00b", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(File_LocalPath(c.url), c.path) << c.name;
}

}  // namespace
}  // namespace kv

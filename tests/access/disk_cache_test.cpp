// The read-only disk caches: the caches a settings file names (their variables,
// relative names, the data directory), the index lines that count and those that
// do not, the table of lookups, and loads through the protocol table, which must
// go as local files go and never reach the network for a URL a cache answers.
#include "access/disk_cache.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "access/file_type.h"
#include "access/load_request.h"
#include "access/load_run.h"
#include "access/protocol.h"
#include "access/stream_classes.h"
#include "access/url_record.h"
#include "core/preferences_file.h"
#include "core/preferences_paths.h"
#include "core/status.h"
#include "fake_window.h"
#include "recording_stream.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

test::Recording recording;
FormatAtom presented = 0;
std::vector<std::string> network;  // the addresses the network was asked for

// Installed in the constructor as the built-in present converter. It notes the input format it was
// asked to convert and returns a plain-text recording stream writing into `recording`. The stream
// it is given is ignored, so every delivered byte ends up in the globals.
StreamPtr Record(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom input, FormatAtom,
                 StreamPtr) {
  presented = input;
  return std::make_unique<test::RecordingStream>(StreamClass_For(StreamKind::kPlainText),
                                                 &recording);
}

// Installed as the http client. On its first state it records the URL and writes
// kLoadNetworkFailure, so that result or a non-empty `network` shows the cache did not answer. Any
// later state ends at once.
int Network(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state != STATE_INIT) return STATE_DONE;
  auto& d = FrameData_As<LoadData>(data);
  network.push_back(d.request->url->current);
  *d.result = kLoadNetworkFailure;
  return STATE_DONE;
}

// A mapping as the table below writes it: the file, or "" for a refusal.
std::optional<std::string> PathOf(std::string_view url) {
  // No value means no cache maps the URL; a mapping is returned even when its path is empty.
  std::optional<DiskCacheMapping> mapping = DiskCache_Map(url);
  if (!mapping) return std::nullopt;
  return mapping->path;
}

// Points the user and program directories at a temporary home and data directory, and installs the
// fakes. The destructor undoes all of this so process-wide settings do not leak into other tests.
class DiskCacheTest : public test::WindowTest {
 protected:
  // The members `prefs` and `dir` are constructed before this body runs, so dir.path() is already
  // usable here.
  DiskCacheTest() {
    recording = test::Recording();
    presented = 0;
    network.clear();
    // Saved before being overwritten so the destructor can put the same directories and settings
    // path back.
    saved_user_ = Preferences_UserDirectory();
    saved_program_ = Preferences_ProgramDirectory();
    saved_settings_ = Preferences_FilePath();
    // Both directories end in '/', so the expected paths below are plain concatenations such as
    // home + "site/a.htm".
    home = dir.path() + "/home/";
    data = dir.path() + "/data/";
    Preferences_SetDirectories(home, data);
    Preferences_SetFilePath(home + "kestravo.ini");
    Prefs().use_japanese_dlgmsg = false;
    // This must be set before DiskCache_Init runs in WriteFixture. The disabled test clears it
    // before calling WriteFixture.
    Prefs().enable_disk_cache = true;
    FileType_InitDefaults();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Record);
    Protocol_SetClient(BuiltinProtocol::kHttp, Network);
    // Links the caches into the protocol table, so Protocol_Find can answer a mapped URL with the
    // "dcache" protocol instead of the http client.
    Protocol_SetDiskCacheLookup(DiskCache_Lookup);
  }
  // Runs before WindowTest's destructor, which then destroys the window and resets the protocol
  // table.
  ~DiskCacheTest() override {
    // Caches read by DiskCache_Init are process-wide; they are freed so the next test starts with
    // none.
    DiskCache_Free();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
    FileType_FreeAll();
    Preferences_SetDirectories(saved_user_, saved_program_);
    Preferences_SetFilePath(saved_settings_);
  }

  // A file under the test's directory.
  void Write(const std::string& name, std::string_view bytes) {
    std::string path = dir.path() + "/" + name;
    // Creates missing parents, so a name like "home/site/files/p.gif" can be written before its
    // directories exist.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, bytes);
  }

  // Three caches: one beside the settings with a relative index, one whose index
  // path and prefix are variables of its own section, one in the data directory
  // that tries the second one's variable; and two that are left out, one whose
  // index is missing and one whose index is a FIFO (which would never end).
  void WriteFixture() {
    // MIRROR and DOCS are built from the temporary directory, so they are absolute. DOCS ends in
    // '/', so "$(DOCS)" followed by "m.htm" becomes ".../docs/m.htm".
    Write("home/kestravo.ini",
          "[DiskCaches]\n"
          "Site=site/index.txt\n"
          "Missing=missing.txt\n"
          "Pipe=pipe.txt\n"
          "Mirror=$(MIRROR)/index.txt\n"
          "Other=$(EXEDIR)/other.txt\n"
          "[Mirror]\n"
          "MIRROR=" +
              dir.path() +
              "/mirror\n"
              "DOCS=" +
              dir.path() + "/docs/\n");
    // F lines give the URL, size, three '-' fields, the type and a file; R lines give a URL prefix
    // and a directory, with '\' read as '/'. The size 5 on a.htm is checked later through
    // DiskCache_Map.
    Write("home/site/index.txt",
          "F\thttp://site.invalid/a.htm\t5\t-\t-\t-\ttext/html\ta.htm\n"
          "R\thttp://site.invalid/\tfiles\\\n"
          "R\thttp://site.invalid/docs/\tdocs\\\n"
          "F\thttp://site.invalid/docs/exact.htm\t0\t-\t-\t-\ttext/plain\tpages\\exact.txt\n"
          "F\thttp://site.invalid/fifo.htm\t0\t-\t-\t-\ttext/html\tfiles\\pipe.htm\n");
    std::filesystem::create_directories(home + "site/files");
    // ASSERT stops the test if the FIFO cannot be made; the settings name it as the Pipe cache's
    // index.
    ASSERT_EQ(::mkfifo((home + "pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((home + "site/files/pipe.htm").c_str(), 0600), 0);
    Write("mirror/index.txt", "R\thttp://mirror.invalid/\t$(DOCS)\n");
    Write("data/other.txt",
          "R\thttp://other.invalid/\t$(DOCS)\n"
          "F\thttp://other.invalid/exe.htm\t0\t-\t-\t-\ttext/html\t$(EXEDIR)/exe.htm\n");
    // Must come after every file above exists, because the settings and indexes are read here. It
    // succeeds even though two of the named indexes are left out.
    ASSERT_TRUE(DiskCache_Init());
  }

  // Loads the URL through the protocol table in a thread of the window.
  void Start(const std::string& url_text) {
    // `url` and `request` are members so they outlive the thread that uses them. `request->url`
    // only borrows the record.
    url = UrlRecord_New(url_text);
    request = LoadRequest_New();
    request->url = url.get();
    // Preset to a value no load returns, so a load that never writes its result shows up in the
    // checks.
    result = 12345;
    // Load_Run goes through the protocol table, so the disk cache lookup decides between the cache
    // and the http client.
    Async_CreateThread(Load_Run, std::make_unique<LoadData>(request.get(), &result), window);
    loop.dispatchPending();
  }
  int Load(const std::string& url_text) {
    Start(url_text);
    RunUntilIdle();
    return result;
  }

  test::PrefsGuard prefs;
  test::TempDir dir;
  std::string home, data;
  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  int result = 0;

 private:
  std::string saved_user_, saved_program_, saved_settings_;
};

TEST_F(DiskCacheTest, TheTableOfLookups) {
  WriteFixture();
  const std::string site = home + "site/";
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> path;  // "" refused, nullopt not mapped
  };
  // Where two R prefixes both match, as ".../" and ".../docs/" do for docs/x.htm, the later line
  // wins. An unknown variable is kept as text beneath the index's directory, giving data +
  // "$(DOCS)o.htm". Every refusal maps to "".
  const Case cases[] = {
      {"an F record, beside its index", "http://site.invalid/a.htm", site + "a.htm"},
      {"an R prefix, '\\' read as '/'", "http://site.invalid/b/c.gif", site + "files/b/c.gif"},
      {"of two prefixes the later one", "http://site.invalid/docs/x.htm", site + "docs/x.htm"},
      {"an F record before any prefix", "http://site.invalid/docs/exact.htm",
       site + "pages/exact.txt"},
      {"the rest unescaped", "http://site.invalid/a%20b.htm", site + "files/a b.htm"},
      {"variables of the cache's own section", "http://mirror.invalid/m.htm",
       dir.path() + "/docs/m.htm"},
      {"another cache's variable is unknown", "http://other.invalid/o.htm", data + "$(DOCS)o.htm"},
      {"the data directory", "http://other.invalid/exe.htm", data + "exe.htm"},
      {"'..' segments", "http://site.invalid/../../etc/passwd", ""},
      {"escaped '..' segments", "http://site.invalid/%2e%2e/%2E%2e/etc/passwd", ""},
      {"escaped '/' around '..'", "http://site.invalid/x/..%2f..%2fetc", ""},
      {"'..' at the end", "http://site.invalid/docs/..", ""},
      {"a '.' segment", "http://site.invalid/./a.htm", ""},
      {"an escaped NUL", "http://site.invalid/a%00.htm", ""},
      {"another scheme", "ftp://site.invalid/a.htm", std::nullopt},
      {"another host", "http://nowhere.invalid/a.htm", std::nullopt},
  };
  // A URL the cache maps, even to a refusal, must be handed to the "dcache" protocol. A URL it
  // does not map must not be.
  for (const Case& c : cases) {
    EXPECT_EQ(PathOf(c.url), c.path) << c.name;
    url = UrlRecord_New(c.url);
    request = LoadRequest_New();
    request->url = url.get();
    // Protocol_Find may return null, which the check treats as not "dcache".
    const AccessProtocol* protocol = Protocol_Find(*request);
    EXPECT_EQ(protocol && protocol->scheme == "dcache", c.path.has_value()) << c.name;
  }
  // The type and size come from fields of a.htm's F line: "text/html" and 5.
  std::optional<DiskCacheMapping> a = DiskCache_Map("http://site.invalid/a.htm");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->type, "text/html");
  EXPECT_EQ(a->size, 5);
}

TEST_F(DiskCacheTest, ACachedPageLoadsAsALocalFileTypedByTheIndex) {
  WriteFixture();
  // The file holds 6 bytes while the index says 5. The reported length is the index's 5, and the
  // converter turns "\r\n" into "\r", delivering "<p>A\r".
  Write("home/site/a.htm", "<p>A\r\n");
  // The index gives size 0 here, so the length is the file's own 5 bytes.
  Write("home/site/pages/exact.txt", "exact");
  // Reached through the R prefix, which carries no size or type. The type comes from the ".gif"
  // suffix and the length from the 6-byte file; GIF bytes are not converted.
  Write("home/site/files/p.gif", "GIF89a");
  struct Case {
    const char* url;
    const char* type;
    int length;  // the index's, else the file's
    std::string delivered;
  };
  const Case cases[] = {
      // Text typed by the index goes through the line-end converter as by its name.
      {"http://site.invalid/a.htm", "text/html", 5, "<p>A\r"},
      {"http://site.invalid/docs/exact.htm", "text/plain", 5, "exact"},
      {"http://site.invalid/p.gif", "image/gif", 6, "GIF89a"},
  };
  for (const Case& c : cases) {
    recording = test::Recording();
    EXPECT_EQ(Load(c.url), kLoadHandled) << c.url;
    EXPECT_EQ(Format_Name(presented), c.type) << c.url;
    EXPECT_EQ(request->content_length, c.length) << c.url;
    EXPECT_EQ(recording.bytes, c.delivered) << c.url;
    EXPECT_EQ(recording.finished, 1) << c.url;
    EXPECT_TRUE(request->local_file) << c.url;
  }
  // `request` now belongs to the last case, so this is p.gif found under the R prefix's "files"
  // directory.
  EXPECT_EQ(request->local_file, home + "site/files/p.gif");
  EXPECT_TRUE(network.empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(DiskCacheTest, TheIndexTypeMayNameACharset) {
  // A single cache of its own, without the fixture, so the type field can carry a charset
  // parameter.
  Write("home/kestravo.ini", "[DiskCaches]\nJ=j.txt\n");
  Write("home/j.txt",
        "F\thttp://j.invalid/\t0\t-\t-\t-\tText/HTML; charset=\"Shift_JIS\"\tj.htm\n");
  Write("home/j.htm", "<p>");
  DiskCache_Init();
  EXPECT_EQ(Load("http://j.invalid/"), kLoadHandled);
  // The type is matched regardless of case, and the charset is handed over without its quotes.
  EXPECT_EQ(Format_Name(presented), "text/html");
  EXPECT_EQ(request->charset, "Shift_JIS");
}

TEST_F(DiskCacheTest, WhatTheCacheCannotServeFailsAtOnceWithoutTheNetwork) {
  WriteFixture();
  std::filesystem::create_directories(home + "site/files/sub");
  for (const char* address :
       {"http://site.invalid/fifo.htm", "http://site.invalid/sub", "http://site.invalid/gone.htm",
        "http://site.invalid/%2e%2e/index.txt"}) {
    reports.clear();
    // A FIFO with no writer would wait for ever: it is refused at once.
    EXPECT_EQ(Load(address), kLoadNotFound) << address;
    // Exactly one report per failed load, whose argument is the address.
    EXPECT_EQ(reports, (std::vector<std::string>{"36:" + std::string(address)})) << address;
    // Neither count moves, so no stream was finished or aborted.
    EXPECT_EQ(recording.finished + recording.aborted, 0) << address;
  }
  EXPECT_TRUE(network.empty());
  // What no cache maps goes on to the network.
  EXPECT_EQ(Load("http://nowhere.invalid/a.htm"), kLoadNetworkFailure);
  EXPECT_EQ(network, (std::vector<std::string>{"http://nowhere.invalid/a.htm"}));
}

TEST_F(DiskCacheTest, ALargeFileArrivesInBlocksWithProgressUntilTheStreamHasEnough) {
  WriteFixture();
  // 10 MiB in 4096-byte blocks is 2560 blocks.
  constexpr std::size_t kSize = 10 * 1024 * 1024;
  Write("home/site/files/big.gif", std::string(kSize, 'g'));
  // A status entry is pushed so the load has a progress percentage to update.
  Status_Push(window, 3, "Accessing");
  Start("http://site.invalid/big.gif");
  Async_Step();  // finds the protocol
  Async_Step();  // opens
  Async_Step();  // the first block
  EXPECT_EQ(recording.blocks, (std::vector<std::size_t>{4096}));
  // With the first block this makes 1280 blocks: 1280 × 4096 is 5 MiB, half the file, so progress
  // reads 50.
  for (int i = 0; i < 1279; ++i)
    Async_Step();
  EXPECT_EQ(recording.bytes.size(), kSize / 2);
  EXPECT_EQ(Status_Percent(window), 50);
  RunUntilIdle();
  EXPECT_EQ(result, kLoadHandled);
  EXPECT_EQ(recording.bytes.size(), kSize);
  EXPECT_EQ(recording.blocks.size(), kSize / 4096);
  EXPECT_EQ(Status_Percent(window), 100);
  Status_Pop(window);

  // A stream that refuses more data gets no more.
  recording = test::Recording();
  // With the stream answering 0 after a block, the load still counts as handled but delivers only
  // the first block, and the stream is finished once.
  recording.answer = 0;
  EXPECT_EQ(Load("http://site.invalid/big.gif"), kLoadHandled);
  EXPECT_EQ(recording.blocks, (std::vector<std::size_t>{4096}));
  EXPECT_EQ(recording.finished, 1);
}

TEST_F(DiskCacheTest, DisabledNothingIsReadAndEveryUrlGoesToTheNetwork) {
  // Cleared before WriteFixture, so DiskCache_Init sees the cache disabled and maps nothing.
  Prefs().enable_disk_cache = false;
  WriteFixture();
  Write("home/site/a.htm", "<p>A");
  EXPECT_FALSE(DiskCache_Map("http://site.invalid/a.htm"));
  EXPECT_EQ(Load("http://site.invalid/a.htm"), kLoadNetworkFailure);
  EXPECT_EQ(network, (std::vector<std::string>{"http://site.invalid/a.htm"}));
}

// The index on its own: which lines count, and how names are made.
class DiskCacheIndexTest : public ::testing::Test {
 protected:
  // Reads the text as an index file in the test's directory.
  DiskCacheIndex Read(std::string_view text) {
    test::WriteFile(dir.path() + "/index.txt", text);
    DiskCacheIndex index;
    // The base directory ends in '/', so relative names are appended to it directly.
    EXPECT_TRUE(index.ReadFile(dir.path() + "/index.txt", {dir.path() + "/", &builtin, &own}));
    return index;
  }
  std::optional<std::string> PathOf(const DiskCacheIndex& index, std::string_view url) {
    auto mapping = index.Map(url);
    if (!mapping) return std::nullopt;
    return mapping->path;
  }

  test::TempDir dir;
  // Declares two disc roots and a program directory. The Variables test shows these as CDROM1,
  // CDROM2 and EXEDIR.
  DiskCacheVariables builtin =
      DiskCache_BuiltinVariables({"/media/cd/", "/media/dvd/"}, "/usr/share/kestravon/");
  DiskCacheVariables own;
};

TEST_F(DiskCacheIndexTest, WhichLinesCount) {
  const std::string here = dir.path() + "/";
  // A 4096-byte file name makes the line too long, so the whole line is dropped and the URL falls
  // to the catch-all prefix.
  std::string over_long =
      "F\thttp://long.invalid/\t0\t-\t-\t-\ttext/html\t" + std::string(4096, 'x');
  // Cut after 4095 bytes, its end would be a record of its own.
  std::string tail_is_a_record =
      "#" + std::string(kDiskCacheLineMax - 1, ' ') + "R\thttp://cut.invalid/\t/";
  DiskCacheIndex index = Read(
      "R\t\thttp://\tall\\\n"  // every other URL, to show where one would have gone
      "F\thttp://seven.invalid/\t0\t-\t-\t-\ttext/html\n"
      "F\t\thttp://tabs.invalid/x\t\t0\t-\t-\t-\t\ttext/html\tx.htm\t\tmore\tfields\n"
      "F\thttp://crlf.invalid/\t0\t-\t-\t-\ttext/html\tcrlf.htm\r\n"
      "F\tHTTP://Case.invalid#top\t0\t-\t-\t-\ttext/html\tcase.htm\n"
      "F\thttp://first.invalid/\t0\t-\t-\t-\ttext/html\tfirst.htm\n"
      "F\thttp://first.invalid/\t0\t-\t-\t-\ttext/html\tagain.htm\n"
      "R\thttp://only-prefix.invalid/\n" +
      over_long + "\n" + tail_is_a_record +
      "\n"
      "X\thttp://other-record.invalid/\t/\n"
      "F\thttp://cd.invalid/\t0\t-\t-\t-\ttext/html\t$(CDROM1)site\\a.htm\n"
      "R\thttp://dvd.invalid/\t$(CDROM2)\n"
      "R\thttp://ea\tearly/\n"
      "R\thttp://early.invalid/\tlater/\n"
      "R\thttp://both.invalid/\tby-host/\n"
      "R\thttp://bo\tno-host/\n"
      "R\tHTTPS://Upper.invalid#x\tupper\n"
      "F\thttp://absolute.invalid/\t0\t-\t-\t-\ttext/html\t/srv/a.htm\n"
      "R\thttp://last.invalid/\tlast/");  // no line end
  struct Case {
    const char* name;
    const char* url;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"seven fields of an F line", "http://seven.invalid/", here + "all/seven.invalid/"},
      {"runs of tabs, more than eight fields", "http://tabs.invalid/x", here + "x.htm"},
      {"a CR LF line end", "http://crlf.invalid/", here + "crlf.htm"},
      {"an index URL normalised", "http://Case.invalid/", here + "case.htm"},
      {"the first record of a URL stands", "http://first.invalid/", here + "first.htm"},
      {"an R line with two fields", "http://only-prefix.invalid/",
       here + "all/only-prefix.invalid/"},
      {"an over-long line", "http://long.invalid/", here + "all/long.invalid/"},
      {"the end of an over-long line", "http://cut.invalid/a", here + "all/cut.invalid/a"},
      {"another record", "http://other-record.invalid/x", here + "all/other-record.invalid/x"},
      {"the first disc", "http://cd.invalid/", "/media/cd/site/a.htm"},
      {"the second disc", "http://dvd.invalid/a/b.htm", "/media/dvd/a/b.htm"},
      {"a host's prefix after one of no whole host", "http://early.invalid/x", here + "later/x"},
      {"a prefix of no whole host after a host's", "http://both.invalid/x",
       here + "no-host/th.invalid/x"},
      {"a prefix's scheme in lower case, no '/' added", "https://Upper.invalid/a",
       here + "upper/a"},
      {"an absolute name", "http://absolute.invalid/", "/srv/a.htm"},
      {"a last line without a line end", "http://last.invalid/z", here + "last/z"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathOf(index, c.url), c.path) << c.name;
  // The F lines that count are tabs, crlf, Case, the first first.invalid, cd and absolute, which
  // makes 6. The seven-field line, the repeated URL and the over-long line are not counted.
  EXPECT_EQ(index.FileCount(), 6u);
}

TEST_F(DiskCacheIndexTest, Variables) {
  // SITE is defined twice, and EXEDIR is defined here while it is also built in, to show which
  // definition a lookup takes when names collide.
  DiskCache_AddVariable(own, "SITE", "/srv/old");
  DiskCache_AddVariable(own, "SITE", "/srv/new");
  DiskCache_AddVariable(own, "EXEDIR", "/mine");
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"$(CDROM1)site\\a.htm", "/media/cd/site/a.htm"},
      {"$(CDROM2)", "/media/dvd/"},
      {"$(EXEDIR)/help.htm", "/usr/share/kestravon/help.htm"},  // the built-in one first
      {"$(SITE)/a.htm", "/srv/new/a.htm"},                      // the newest first
      {"$(CDROM3)a", "$(CDROM3)a"},
      {"dir\\$(SITE)", "dir/$(SITE)"},  // only at the start
      {"$(site)", "$(site)"},           // bytes compared
  };
  for (const Case& c : cases)
    EXPECT_EQ(DiskCache_Substitute(c.text, builtin, own), c.result) << c.text;
}

}  // namespace
}  // namespace kv

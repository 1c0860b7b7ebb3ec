// Inline pictures of a page: the loader fetches them after the page is shown, a
// few at a time, decodes them as their data arrives and tells the windows that
// show them; the cache shares one record per URL between documents and windows,
// keeps within its count and memory, and decodes a kept file again instead of
// loading it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "access/browser_window.h"
#include "access/converter.h"
#include "access/disk_cache.h"
#include "access/file_type.h"
#include "access/load_hooks.h"
#include "access/load_request.h"
#include "access/present.h"
#include "access/protocol.h"
#include "access/url_record.h"
#include "access/window_frame.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/preferences_file.h"
#include "core/startup.h"
#include "core/status.h"
#include "document/doc_builder.h"
#include "document/document.h"
#include "document/window_store.h"
#include "images/gif_writer.h"
#include "images/image_receiver.h"
#include "images/images.h"
#include "images/jpeg_writer.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"
#include "support/test_loop.h"

namespace kv {
namespace {

using test::Bytes;

// What the windows were told, as text: "size A" and "pixels A" per event.
class RecordingEvents : public ImageEvents {
 public:
  void SizeKnown(BrowserWindow*, Document&) override { log.push_back("size"); }
  void PixelsChanged(BrowserWindow*, Document&, const ImageRecord& record) override {
    log.push_back("pixels");
    // How many pictures are being fetched at this moment, at most.
    int loading = 0;
    for (const auto& url : urls) {
      if (auto r = Image_Lookup(url); r && r->state == ImageState::kLoading) ++loading;
    }
    most_at_once = std::max(most_at_once, loading);
    (void)record;
  }
  std::vector<std::string> log;
  std::vector<std::string> urls;
  int most_at_once = 0;
};

Bytes Gif(int width, int height) {
  std::vector<std::uint8_t> indices;
  for (int i = 0; i < width * height; ++i)
    indices.push_back(static_cast<std::uint8_t>(i % 3));
  return test::GifWriter()
      .Screen(width, height, {255, 0, 0, 0, 255, 0, 0, 0, 255})
      .Image(test::GifImage(width, height, indices))
      .Trailer()
      .Data();
}

// A protocol of the test's own that answers every "moved:" URL with a move to
// the file named after the colon.
int MovedLoad(BrowserWindow*, LoadRequest* request) {
  UrlRecord_SetCurrent(*request->url, request->url->current.substr(6));
  return kLoadMoved;
}

const AccessProtocol kMoved{"moved", MovedLoad, nullptr};

// The loading code's image calls, as the program makes them.
class ImageLoadHooks : public LoadHooks {
 public:
  void ForgetImages(BrowserWindow*, Document& document) override { Image_ResetDocument(document); }
  void StartImageThread(BrowserWindow* window, Document& document) override {
    Image_StartLoader(window, document, false);
  }
  bool PushImageLoader(BrowserWindow* window, Document& document, bool local_only) override {
    return Image_PushLoader(window, document, local_only);
  }
};

class ImageLoadTest : public test::EngineTest {
 protected:
  ImageLoadTest() {
    WindowStore_Install();
    FileType_InitDefaults();
    Images_Install();
    Image_SetEvents(&events);
    Protocol_Add(&kMoved);
    window = Window_Create();
  }
  ~ImageLoadTest() override {
    Load_SetHooks(nullptr);
    Window_DestroyAll();
    Protocol_Remove(&kMoved);
    Image_FreeAll();
    Image_SetEvents(nullptr);
    Image_SetHooks(nullptr);
    Window_SetDocumentStoreFactory(nullptr);
    for (auto which : {BuiltinConverter::kGifInline, BuiltinConverter::kJpegInline,
                       BuiltinConverter::kXbmInline}) {
      Format_SetBuiltinConstructor(which, nullptr);
    }
    FileType_FreeAll();
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = dir.path() + "/" + name;
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return "file://" + path;
  }

  // A page shown in `in` whose pictures are `sources`, each with the tag's size.
  Document* Page(BrowserWindow* in, const std::vector<std::string>& sources,
                 std::string_view url = "file:///page.html") {
    auto url_record = UrlRecord_New(url);
    auto request = LoadRequest_New();
    request->url = url_record.get();
    auto builder = Builder_Create(*WindowStore_Documents(in), *request, false);
    for (const std::string& src : sources) {
      BuilderImage image;
      image.src = src;
      Builder_Image(*builder, image);
      Builder_AddString(*builder, "text ");
    }
    Builder_Finish(*builder);
    Document* document = Window_Documents(in).Current();
    for (const auto& src : sources)
      events.urls.push_back(src);
    return document;
  }

  std::shared_ptr<CachedImage> Record(const std::string& url) { return Image_Lookup(url); }

  test::PrefsGuard prefs;
  test::TempDir dir;
  RecordingEvents events;
  ImageLoadHooks load_hooks;
  BrowserWindow* window = nullptr;
};

TEST_F(ImageLoadTest, APagesPicturesLoadAFewAtATimeAndEachEndsLoadedOrBroken) {
  std::string gif = Write("a.gif", Gif(40, 30));
  std::string jpeg = Write("b.jpg", test::MakeJpeg({33, 17, 3, false, 90}));
  std::string broken = Write("c.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0});
  std::string gone = "file://" + dir.path() + "/never-written.gif";
  std::vector<std::string> more;
  for (int i = 0; i < 4; ++i)
    more.push_back(Write("m" + std::to_string(i) + ".gif", Gif(8, 8)));
  std::vector<std::string> all = {gif, jpeg, broken, gone};
  all.insert(all.end(), more.begin(), more.end());
  Document* page = Page(window, all);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Document_ImagesPending(*page));

  Image_StartLoader(window, *page, false);
  RunUntilIdle();

  auto a = Record(gif);
  EXPECT_EQ(a->state, ImageState::kLoaded);
  ASSERT_NE(a->Pixels(), nullptr);
  EXPECT_EQ(a->Width(), 40);
  EXPECT_EQ(a->Height(), 30);
  EXPECT_EQ(a->Pixels()->Row(0)[0], Opaque(255, 0, 0));
  EXPECT_EQ(Record(jpeg)->state, ImageState::kLoaded);
  EXPECT_EQ(Record(jpeg)->Width(), 33);
  EXPECT_TRUE(Record(broken)->Failed()) << "undecodable data";
  EXPECT_TRUE(Record(gone)->Failed()) << "a file that is not there";
  EXPECT_FALSE(Document_ImagesPending(*page));
  EXPECT_LE(events.most_at_once, kImagesAtOnce);
  EXPECT_GT(events.most_at_once, 1) << "pictures load side by side";
  // The window is idle again: every status entry was popped.
  EXPECT_EQ(Status_PushCount(), 0);
  EXPECT_EQ(Async_Threads().size(), 0u);
}

TEST_F(ImageLoadTest, TheSizeIsKnownFromTheHeaderAndRowsAreDrawnAsTheyArrive) {
  // Large enough to arrive in several blocks of the local file loader.
  std::string gif = Write("big.gif", Gif(200, 150));
  Document* page = Page(window, {gif});
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  ASSERT_FALSE(events.log.empty());
  EXPECT_EQ(events.log.front(), "size");
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "size"), 1);
  EXPECT_GT(std::count(events.log.begin(), events.log.end(), "pixels"), 2);
}

TEST_F(ImageLoadTest, WindowsShareOneRecordAndOnlyOneLoadOfIt) {
  std::string gif = Write("shared.gif", Gif(10, 10));
  Document* first = Page(window, {gif});
  BrowserWindow* other = Window_Create();
  Document* second = Page(other, {gif}, "file:///other.html");
  EXPECT_EQ(Document_ImageOf(*first, first->elements[0]),
            Document_ImageOf(*second, second->elements[0]));
  Image_StartLoader(window, *first, false);
  RunUntilIdle();
  EXPECT_FALSE(Document_ImagesPending(*second));
  EXPECT_NE(Record(gif)->Pixels(), nullptr);
}

TEST_F(ImageLoadTest, WithInlineImagesOffOnlyLocalPicturesLoadUntilAsked) {
  std::string local = Write("local.gif", Gif(4, 4));
  // Not a "file:" URL, though its data comes from a file in the end.
  std::string remote = "moved:" + Write("remote.gif", Gif(4, 4));
  Document* page = Page(window, {local, remote});
  Image_StartLoader(window, *page, true);
  RunUntilIdle();
  EXPECT_EQ(Record(local)->state, ImageState::kLoaded);
  EXPECT_EQ(Record(remote)->state, ImageState::kMissing);
  // The Load Images command.
  Image_LoadMissing(window);
  RunUntilIdle();
  EXPECT_EQ(Record(remote)->state, ImageState::kLoaded);
}

TEST_F(ImageLoadTest, APageLoadedIntoAWindowIsShownFirstAndThenItsPicturesLoad) {
  Load_SetHooks(&load_hooks);
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
  WindowFrame frame;
  Window_SetFrame(window, &frame);
  std::string gif = Write("inline.gif", Gif(12, 7));
  std::string page = Write("page.html", Bytes{});
  std::string html = "<TITLE>t</TITLE><P>Before <IMG SRC=\"inline.gif\" ALT=\"x\"> after";
  test::WriteFile(page.substr(7), html);
  Window_LoadUrl(window, page);
  RunUntilIdle();
  Document* shown = Window_Documents(window).Current();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(Document_ImagesPending(*shown));
  EXPECT_EQ(Record(gif)->state, ImageState::kLoaded);
  // The window was told while the page was on show.
  EXPECT_EQ(events.log.front(), "size");
  EXPECT_EQ(Status_PushCount(), 0);
  EXPECT_TRUE(Async_Threads().empty());
  Window_SetFrame(window, nullptr);
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
}

TEST_F(ImageLoadTest, AStoppedLoadLeavesThePictureMissingAndTheWindowIdle) {
  std::string gif = Write("slow.gif", Gif(300, 300));
  Document* page = Page(window, {gif});
  Image_StartLoader(window, *page, false);
  for (int i = 0; i < 6; ++i)
    Async_Step();
  ASSERT_EQ(Record(gif)->state, ImageState::kLoading);
  Async_DestroyWindowThreads(window);
  RunUntilIdle();
  EXPECT_EQ(Record(gif)->state, ImageState::kMissing);
  EXPECT_EQ(Record(gif)->Pixels(), nullptr);
  EXPECT_EQ(Status_PushCount(), 0);
  // A later load tries again and completes.
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  EXPECT_EQ(Record(gif)->state, ImageState::kLoaded);
}

TEST_F(ImageLoadTest, ARedirectedPictureIsStoredInTheRecordThatAskedForIt) {
  std::string target = Write("target.gif", Gif(6, 5));
  std::string asked = "moved:" + target;
  Document* page = Page(window, {asked});
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  EXPECT_EQ(Record(asked)->state, ImageState::kLoaded);
  EXPECT_EQ(Record(asked)->Width(), 6);
  EXPECT_EQ(Record(target), nullptr) << "no record is made under the new address";
}

TEST_F(ImageLoadTest, AReloadFetchesThePicturesAgain) {
  std::string gif = Write("changes.gif", Gif(5, 5));
  Document* page = Page(window, {gif});
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  Write("changes.gif", Gif(7, 3));
  EXPECT_TRUE(Image_ResetDocument(*page));
  EXPECT_TRUE(Document_ImagesPending(*page));
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  EXPECT_EQ(Record(gif)->Width(), 7);
}

TEST_F(ImageLoadTest, AClickRetriesABrokenPicture) {
  std::string gif = "file://" + dir.path() + "/late.gif";
  Document* page = Page(window, {gif});
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  ASSERT_TRUE(Record(gif)->Failed());
  Write("late.gif", Gif(3, 3));
  Image_LoadOne(window, *page, 0);
  RunUntilIdle();
  EXPECT_EQ(Record(gif)->state, ImageState::kLoaded);
}

TEST_F(ImageLoadTest, UnderMemoryPressureHiddenPicturesGiveUpPixelsAndAreDecodedFromMemory) {
  Prefs().image_cache_memory_mb = 1;
  // Each picture of 600 x 600 words is over the budget of 1 MB on its own.
  std::vector<std::string> urls;
  for (int i = 0; i < 2; ++i)
    urls.push_back(Write("p" + std::to_string(i) + ".gif", Gif(600, 600)));
  Document* first = Page(window, {urls[0]}, "file:///first.html");
  Image_StartLoader(window, *first, false);
  RunUntilIdle();
  ASSERT_NE(Record(urls[0])->Pixels(), nullptr);

  // Another page is shown in the window; the first stays cached, not shown.
  Document* second = Page(window, {urls[1]}, "file:///second.html");
  ASSERT_NE(first, second);
  Image_StartLoader(window, *second, false);
  RunUntilIdle();
  EXPECT_EQ(Record(urls[0])->Pixels(), nullptr) << "not shown: its pixels go";
  EXPECT_TRUE(Record(urls[0])->CanDecodeFromMemory());
  EXPECT_NE(Record(urls[1])->Pixels(), nullptr) << "shown: its pixels stay";
  EXPECT_TRUE(Document_ImagesPending(*first));

  // Shown again (with its file gone from the disk): decoded from the kept file.
  std::remove((dir.path() + "/p0.gif").c_str());
  Prefs().image_cache_memory_mb = 128;
  Window_Documents(window).Show(*first);
  Image_StartLoader(window, *first, false);
  RunUntilIdle();
  ASSERT_NE(Record(urls[0])->Pixels(), nullptr);
  EXPECT_EQ(Record(urls[0])->Pixels()->Row(0)[0], Opaque(255, 0, 0));
}

TEST_F(ImageLoadTest, TheRecordCountEvictsTheLeastRecentlyUsedUnreferencedRecord) {
  Prefs().image_cache_number = 2;
  Document* page = Page(window, {"file:///a.gif", "file:///b.gif", "file:///c.gif"});
  // All three are referenced, so the table grew past its limit.
  EXPECT_EQ(Image_RecordCount(), 3u);
  Window_Documents(window).Drop(*page);
  Image_Find("file:///b.gif", 0, 0);  // used again: now the newest
  Image_Find("file:///d.gif", 0, 0);
  EXPECT_EQ(Image_Lookup("file:///a.gif"), nullptr);
  EXPECT_NE(Image_Lookup("file:///b.gif"), nullptr);
}

TEST_F(ImageLoadTest, TheTagsSizeStandsUntilThePicturesOwnArrives) {
  auto record = Image_Find("file:///sized.gif", 0, 0);
  Image_Find("file:///sized.gif", 50, 40);
  EXPECT_FALSE(record->SizeKnown());
  EXPECT_EQ(record->Width(), 50);
  Image_Find("file:///sized.gif", 10, 10);
  EXPECT_EQ(record->Width(), 50) << "the first tag that gave both sizes counts";
  // URLs are kept whole: two long URLs that differ only at the end are two records.
  std::string long_url = "http://example.org/" + std::string(2000, 'x');
  EXPECT_NE(Image_Find(long_url + "1", 0, 0), Image_Find(long_url + "2", 0, 0));
}

TEST_F(ImageLoadTest, ACachedPagesPicturesComeFromTheDiskCache) {
  // A site whose every URL the disk cache maps into the test's directory; nothing
  // else could fetch an "http:" picture here.
  Write("dot.gif", Gif(6, 5));
  test::WriteFile(dir.path() + "/index.txt", "R\thttp://site.invalid/\t" + dir.path() + "/\n");
  test::WriteFile(dir.path() + "/kestravo.ini",
                  "[DiskCaches]\nSite=" + dir.path() + "/index.txt\n");
  struct Cache {
    Cache(const std::string& settings) : saved(Preferences_FilePath()) {
      Preferences_SetFilePath(settings);
      Prefs().enable_disk_cache = true;
      DiskCache_Init();
      Protocol_SetDiskCacheLookup(DiskCache_Lookup);
    }
    ~Cache() {
      Protocol_SetDiskCacheLookup(nullptr);
      DiskCache_Free();
      Preferences_SetFilePath(saved);
    }
    std::string saved;
  } cache(dir.path() + "/kestravo.ini");

  const std::string picture = "http://site.invalid/dot.gif";
  Document* page = Page(window, {picture}, "http://site.invalid/a.htm");
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  EXPECT_EQ(Record(picture)->state, ImageState::kLoaded);
  EXPECT_EQ(Record(picture)->Width(), 6);
}

TEST_F(ImageLoadTest, InGrabModeEveryPictureIsWrittenAndImagesTxtNamesTheLatest) {
  test::TempDir grabbed;
  Prefs().temp_directory = grabbed.path();
  Startup_State().command_line.grab = true;
  Document* page = Page(window, {Write("g.gif", Gif(2, 2)), Write("j.jpg", test::MakeJpeg({})),
                                 Write("h.gif", Gif(3, 3))});
  Image_StartLoader(window, *page, false);
  RunUntilIdle();
  Startup_State().command_line.grab = false;
  // The pictures load side by side, so which number each gets is not fixed.
  EXPECT_TRUE(test::FileExists(grabbed.path() + "/img0.gif") ||
              test::FileExists(grabbed.path() + "/img0.jpg"));
  EXPECT_TRUE(test::FileExists(grabbed.path() + "/img1.gif") ||
              test::FileExists(grabbed.path() + "/img1.jpg"));
  std::string latest = test::ReadFile(grabbed.path() + "/images.txt");
  EXPECT_TRUE(latest == "img2.gif\n" || latest == "img2.jpg\n") << latest;
}

TEST(ImageReceiverTest, AFileOverItsLimitIsRefusedAndThePictureBroken) {
  auto record = std::make_shared<CachedImage>("http://example.org/huge.gif");
  ImageLimits limits;
  limits.max_file_bytes = 100;
  ImageReceiver receiver(record, ImageKind::kGif, true, limits);
  Bytes gif = Gif(64, 64);
  EXPECT_FALSE(receiver.Put(gif));
  EXPECT_TRUE(record->Failed());
  EXPECT_TRUE(record->file.empty());
  receiver.Finish();  // after a refusal nothing is decoded
  EXPECT_TRUE(record->Failed());
  EXPECT_EQ(record->decoder, nullptr);
}

}  // namespace
}  // namespace kv

// The image loader threads; see image_loader.h.
#include "images/image_loader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access/browser_window.h"
#include "access/format.h"
#include "access/load_request.h"
#include "access/load_run.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/async.h"
#include "core/preferences.h"
#include "core/status.h"
#include "document/document.h"
#include "images/image_cache.h"
#include "images/image_events.h"
#include "images/image_receiver.h"
#include "images/image_stream.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// A picture decoded again from its kept file is fed in slices of this size, one
// per step, so a large picture does not hold up the window.
constexpr std::size_t kDecodeSlice = 256 * 1024;

// The Japanese text is given in UTF-8 and converted by platform::Sjis only when the Japanese menu
// preference is on; otherwise the English literal is copied.
std::string MenuText(const char* english, const char* japanese_utf8) {
  return Prefs().use_japanese_menu ? platform::Sjis(japanese_utf8) : std::string(english);
}

// What the loader and its workers share: the pictures to load, in document
// order, and who is still working.
struct ImageBatch {
  // Each queued shared_ptr adds a reference, so Image_Find's eviction, which removes only records
  // whose use count is 1, cannot remove a queued picture while the batch lives.
  std::vector<std::shared_ptr<CachedImage>> queue;
  // One index for all workers: each takes queue[next++], so within a batch no picture is handed to
  // two workers.
  std::size_t next = 0;
  std::string referer;
  // Lets the last worker to end find the blocked loader and unblock it.
  int loader = 0;  // thread id
  // Kept so an aborted loader can destroy its workers by id.
  std::vector<int> workers;
  // Counts the workers still running; only threads that were actually created are counted.
  int active = 0;
};

// Missing() is true for missing and loading records and for loaded ones whose pixels were dropped;
// excluding kLoading leaves the first and last, and broken pictures are never wanted here.
bool Wanted(const CachedImage& record, bool local_only) {
  if (!record.Missing() || record.state == ImageState::kLoading) return false;
  return !local_only || Url_CompareNoCaseN(record.url, "file:", 5) == 0;
}

std::shared_ptr<ImageBatch> Collect(Document& document, bool local_only) {
  auto batch = std::make_shared<ImageBatch>();
  // A private document sends no referer; the empty string makes FetchImage skip setting it.
  if (!document.private_url) batch->referer = document.url;
  const auto& elements = document.elements;
  // The walk follows each element's next link from index 0, not vector order; it stops on an
  // out-of-range index, and the step bound caps it at size + 1 visits (4 for 3 elements) so a
  // cycle in the links cannot loop forever.
  for (std::int32_t i = elements.empty() ? -1 : 0, steps = 0;
       i >= 0 && i < std::int32_t(elements.size()) && steps <= std::int32_t(elements.size());
       i = elements[std::size_t(i)].next, ++steps) {
    const Element& element = elements[std::size_t(i)];
    if (element.type != EL_IMAGE && element.type != EL_IMAGE_SUBMIT) continue;
    std::shared_ptr<CachedImage> record = Image_RecordOf(Document_ImageOf(document, element));
    if (!record || !Wanted(*record, local_only)) continue;
    // Several elements can show one URL's record; it is queued once.
    if (std::find(batch->queue.begin(), batch->queue.end(), record) != batch->queue.end()) continue;
    batch->queue.push_back(std::move(record));
  }
  return batch;
}

// One picture: fetched, or decoded again from the file the cache kept.
struct FetchData : FrameData {
  std::shared_ptr<CachedImage> record;
  std::string referer;
  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  std::unique_ptr<ImageReceiver> decoding;
  // Bytes of the kept file already fed to the receiver when decoding from memory.
  std::size_t decoded = 0;
  bool status_pushed = false;
  int result = 0;
};

enum FetchState { kFetched = 1, kDecoding = 2 };

// Used for an abort and after the load ends; the record is left kLoading only when no receiver
// ended it.
void EndFetch(BrowserWindow* window, FetchData& d, bool stopped) {
  if (d.status_pushed) Status_Pop(window);
  d.status_pushed = false;
  if (d.url) Image_EndFetch(d.url.get());
  if (d.decoding) d.decoding->Abort(stopped);
  CachedImage& record = *d.record;
  // No stream took the data (an error page, an unknown type) or none ended it.
  if (record.state == ImageState::kLoading) {
    record.decoder.reset();
    record.file.clear();
    record.file_complete = false;
    // A stopped fetch goes back to missing so a later load tries again; any other end without a
    // receiver counts as a failure.
    record.state = stopped ? ImageState::kMissing : ImageState::kBroken;
    Image_NotifySizeKnown(record);
    Image_NotifyPixelsChanged(record);
  }
  d.request.reset();
  d.url.reset();
}

int FetchImage(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<FetchData>(data);
  // Stopping before anything started still goes through EndFetch, which does nothing to a record
  // that is not loading.
  if (state == STATE_ABORT || (state == STATE_INIT && Load_ThreadIsEnding())) {
    EndFetch(window, d, true);
    return STATE_DONE;
  }
  CachedImage& record = *d.record;
  switch (state) {
    case STATE_INIT:
      // Wanted let a loaded record through only without pixels, so this rebuilds the pixels from
      // the kept file; keep_file false stops the receiver from clearing the file it is reading.
      if (record.CanDecodeFromMemory() && record.state == ImageState::kLoaded) {
        d.decoding = std::make_unique<ImageReceiver>(d.record, record.kind, false);
        return kDecoding;
      }
      d.url = UrlRecord_New(record.url);
      d.request = LoadRequest_New();
      d.request->wanted_output = Format_Atom(kFormatInlineImage);
      d.request->url = d.url.get();
      if (!d.referer.empty()) d.request->referer = d.referer;
      // Set before the request is pushed so other workers and windows see it as loading and skip
      // it.
      record.state = ImageState::kLoading;
      Image_BeginFetch(d.url.get(), d.record);
      Status_Push(
          window, 2,
          MenuText("Fetching image: ", "イメージを取得中です: ") + Url_ForDisplay(record.url));
      d.status_pushed = true;
      // When the pushed load finishes, this frame runs again with kFetched, which falls to the
      // default case.
      Load_PushFollowingRedirects(d.request.get(), &d.result);
      return kFetched;
    case kDecoding: {
      const std::vector<std::uint8_t>& file = record.file;
      // decoded never passes the file size, so this cannot wrap; a 600 KiB file is fed as 256, 256
      // and 88 KiB, one slice per step.
      std::size_t n = std::min(kDecodeSlice, file.size() - d.decoded);
      bool going = d.decoding->Put(std::span(file).subspan(d.decoded, n));
      d.decoded += n;
      // Put returns false once the receiver failed; Finish then does nothing, because the receiver
      // has already ended.
      if (going && d.decoded < file.size()) return kDecoding;
      d.decoding->Finish();
      d.decoding.reset();
      return STATE_DONE;
    }
    default:
      EndFetch(window, d, false);
      return STATE_DONE;
  }
}

// A worker thread: fetches the batch's next picture until none is left.
struct WorkerData : FrameData {
  std::shared_ptr<ImageBatch> batch;
};

void WorkerEnds(ImageBatch& batch) {
  // Only the last worker to end unblocks the loader, and not a loader that is being destroyed.
  if (--batch.active > 0) return;
  if (AsyncThread* loader = Async_ThreadById(batch.loader); loader && !loader->dying) {
    Async_UnblockThread(loader);
  }
}

int ImageWorker(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<WorkerData>(data);
  ImageBatch& batch = *d.batch;
  // Unlike the other frames, this checks for a closing thread in every state, not just at the
  // start.
  if (state == STATE_ABORT || Load_ThreadIsEnding()) {
    WorkerEnds(batch);
    return STATE_DONE;
  }
  while (batch.next < batch.queue.size()) {
    std::shared_ptr<CachedImage> record = batch.queue[batch.next++];
    // Another window may have loaded it meanwhile, or be loading it now.
    if (!Wanted(*record, false)) continue;
    auto fetch = std::make_unique<FetchData>();
    fetch->record = std::move(record);
    fetch->referer = batch.referer;
    // Returning 1 leaves this frame under the fetch; when the fetch is done it runs again and
    // takes the next picture.
    Async_PushFrame(FetchImage, std::move(fetch));
    return 1;
  }
  WorkerEnds(batch);
  return STATE_DONE;
}

// The loader: starts the workers and waits, blocked, until the last one ends.
struct LoaderData : FrameData {
  std::shared_ptr<ImageBatch> batch;
  bool status_pushed = false;
};

enum LoaderState { kWaiting = 1 };

int LoaderEnd(BrowserWindow* window, LoaderData& d) {
  if (d.status_pushed) Status_Pop(window);
  d.status_pushed = false;
  return STATE_DONE;
}

int LoadDocumentImages(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<LoaderData>(data);
  ImageBatch& batch = *d.batch;
  if (state == STATE_ABORT || (state == STATE_INIT && Load_ThreadIsEnding())) {
    for (int id : batch.workers) {
      // Workers that already ended are no longer found by id and are skipped.
      if (AsyncThread* worker = Async_ThreadById(id)) Async_DestroyThread(worker);
    }
    return LoaderEnd(window, d);
  }
  AsyncThread* self = Async_CurrentThread();
  if (state == STATE_INIT) {
    Status_Push(window, 2, MenuText("Loading Images", "イメージをロードします"));
    d.status_pushed = true;
    batch.loader = self->id;
    // At most kImagesAtOnce workers, fewer for a short queue: 2 pictures start 2 workers.
    int workers = std::min<int>(kImagesAtOnce, static_cast<int>(batch.queue.size()));
    for (int i = 0; i < workers; ++i) {
      auto worker = std::make_unique<WorkerData>();
      worker->batch = d.batch;
      if (AsyncThread* thread = Async_CreateThread(ImageWorker, std::move(worker), window)) {
        batch.workers.push_back(thread->id);
        ++batch.active;
      }
    }
  }
  // The loader wakes when the last worker unblocks it, re-enters with kWaiting and checks again;
  // if no worker could be created it ends at once.
  if (batch.active > 0) {
    Async_BlockThread(self);
    return kWaiting;
  }
  return LoaderEnd(window, d);
}

std::unique_ptr<LoaderData> NewLoader(std::shared_ptr<ImageBatch> batch) {
  auto loader = std::make_unique<LoaderData>();
  loader->batch = std::move(batch);
  return loader;
}

}  // namespace

// Runs the loader as a frame of the current thread, where Image_StartLoader creates a new thread
// instead.
bool Image_PushLoader(BrowserWindow*, Document& document, bool local_only) {
  auto batch = Collect(document, local_only);
  if (batch->queue.empty()) return false;
  Async_PushFrame(LoadDocumentImages, NewLoader(std::move(batch)));
  return true;
}

void Image_StartLoader(BrowserWindow* window, Document& document, bool local_only) {
  auto batch = Collect(document, local_only);
  if (batch->queue.empty()) return;
  Async_CreateThread(LoadDocumentImages, NewLoader(std::move(batch)), window);
}

void Image_LoadMissing(BrowserWindow* window) {
  if (Document* document = Window_Documents(window).Current()) {
    Image_StartLoader(window, *document, false);
  }
}

void Image_LoadOne(BrowserWindow* window, Document& document, int element) {
  if (element < 0 || element >= static_cast<int>(document.elements.size())) return;
  auto record = Image_RecordOf(Document_ImageOf(document, document.elements[std::size_t(element)]));
  // A picture already loading is left to its fetch.
  if (!record || record->state == ImageState::kLoading) return;
  // A broken picture is tried again.
  if (record->state == ImageState::kBroken) record->state = ImageState::kMissing;
  // A loaded picture that still has its pixels needs no load.
  if (!record->Missing()) return;
  auto batch = std::make_shared<ImageBatch>();
  if (!document.private_url) batch->referer = document.url;
  batch->queue.push_back(std::move(record));
  Async_CreateThread(LoadDocumentImages, NewLoader(std::move(batch)), window);
}

}  // namespace kv

// The inline image streams; see image_stream.h.
#include "images/image_stream.h"

#include <map>
#include <string>

#include "access/load_request.h"
#include "access/stream_classes.h"
#include "core/command_line.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "core/startup.h"
#include "images/image_receiver.h"
#include "platform/files.h"

namespace kv {

namespace {

// The registry of fetches awaiting data, keyed by the URL record's address; a function-local
// static so it exists before the first registration. A stream shares ownership of the record, so
// erasing an entry does not free a record that a stream is still filling.
std::map<const UrlRecord*, std::shared_ptr<CachedImage>>& Fetches() {
  static std::map<const UrlRecord*, std::shared_ptr<CachedImage>> fetches;
  return fetches;
}

// In "-grab" mode every received picture is written to the temporary directory
// as img<N>.gif (or .jpg, .xbm: one counter for all) and images.txt names the
// latest. Write failures are ignored: grabbing is a by-product.
void Grab(const std::vector<std::uint8_t>& file, ImageKind kind) {
  static int counter = 0;
  // Any kind other than GIF or JPEG is grabbed with the xbm suffix.
  const char* suffix = kind == ImageKind::kGif ? "gif" : kind == ImageKind::kJpeg ? "jpg" : "xbm";
  std::string name = "img" + std::to_string(counter++) + "." + suffix;
  std::string directory = Preferences_TempDirectory(Prefs());
  platform::ReplaceFileAtomically(
      directory + name, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  platform::ReplaceFileAtomically(directory + "images.txt", name + "\n");
}

// Delivers one inline image load into its cache record through an ImageReceiver that keeps the
// bytes, which is what lets Finish hand the whole file to Grab.
class InlineImageStream final : public Stream {
 public:
  InlineImageStream(BrowserWindow* window, StreamKind stream_kind, ImageKind kind,
                    std::shared_ptr<CachedImage> record)
      : Stream(StreamClass_For(stream_kind)),
        window_(window),
        receiver_(std::move(record), kind, true) {}

  // Answers 1 to go on receiving and 0 to make the stream layer stop delivering; an out-of-memory
  // refusal is reported to the window at most once per stream, guarded by reported_.
  int PutBlock(std::span<const char> bytes) override {
    auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (receiver_.Put(data)) return 1;
    if (receiver_.OutOfMemory() && !reported_) {
      reported_ = true;
      Error_Report(window_, kMsgOutOfMemory,
                   Messages_OutOfMemoryOperation(OutOfMemoryOperation::kLoadImage,
                                                 Prefs().use_japanese_dlgmsg));
    }
    return 0;
  }

 protected:
  void Finish() override {
    if (receiver_.Refused()) return;  // already broken; nothing to decode
    if (receiver_.Received() == 0) {
      // Nothing came: missing, so that a later load tries again.
      receiver_.Abort(true);
      return;
    }
    // Grabbing happens only when data came and nothing was refused, and it runs before the
    // receiver decodes and stores the picture.
    const CachedImage& record = *receiver_.Record();
    if (Startup_State().command_line.grab) Grab(record.file, record.kind);
    receiver_.Finish();
  }
  // Only a thread abort counts as stopped, leaving the record missing so a later load retries; any
  // other abort code leaves it broken.
  void Abort(int code) override { receiver_.Abort(code == kStreamAbortThread); }

 private:
  BrowserWindow* window_;
  ImageReceiver receiver_;
  bool reported_ = false;
};

// Returns nullptr when the request has no URL or the URL was never registered with
// Image_BeginFetch, so unrequested image data is not received.
StreamPtr NewStream(BrowserWindow* window, LoadRequest* request, StreamKind stream_kind,
                    ImageKind kind) {
  if (!request || !request->url) return nullptr;
  auto it = Fetches().find(request->url);
  // Image data nobody asked for has no record to go to.
  if (it == Fetches().end()) return nullptr;
  return std::make_unique<InlineImageStream>(window, stream_kind, kind, it->second);
}

}  // namespace

void Image_BeginFetch(const UrlRecord* url, std::shared_ptr<CachedImage> record) {
  // A second fetch under the same URL record replaces the first one's record.
  Fetches()[url] = std::move(record);
}

void Image_EndFetch(const UrlRecord* url) {
  // Erasing a URL that is not registered does nothing.
  Fetches().erase(url);
}

// The converter parameter, the format atoms and the sink are ignored: the data ends in the record
// and nothing is passed downstream.
StreamPtr Image_NewGifStream(BrowserWindow* window, LoadRequest* request, ConverterParameter*,
                             FormatAtom, FormatAtom, StreamPtr) {
  return NewStream(window, request, StreamKind::kGif, ImageKind::kGif);
}

StreamPtr Image_NewJpegStream(BrowserWindow* window, LoadRequest* request, ConverterParameter*,
                              FormatAtom, FormatAtom, StreamPtr) {
  return NewStream(window, request, StreamKind::kJpeg, ImageKind::kJpeg);
}

StreamPtr Image_NewXbmStream(BrowserWindow* window, LoadRequest* request, ConverterParameter*,
                             FormatAtom, FormatAtom, StreamPtr) {
  return NewStream(window, request, StreamKind::kXbm, ImageKind::kXbm);
}

}  // namespace kv

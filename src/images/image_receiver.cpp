// Receiving and decoding one picture; see image_receiver.h.
#include "images/image_receiver.h"

#include <new>

#include "core/preferences.h"
#include "images/colour_cube.h"
#include "images/image_events.h"

namespace kv {

// keep_file false is the decode-from-memory case: the kept file is the input and must stay.
ImageReceiver::ImageReceiver(std::shared_ptr<CachedImage> record, ImageKind kind, bool keep_file,
                             const ImageLimits& limits)
    : record_(std::move(record)), limits_(limits), keep_file_(keep_file) {
  CachedImage& r = *record_;
  r.state = ImageState::kLoading;
  r.kind = kind;
  r.picture = {};
  r.decoder = ImageDecoder_New(kind, limits_);
  if (keep_file_) {
    r.file.clear();
    r.file_complete = false;
  }
}

// Setting ended_ makes later Finish and Abort calls do nothing, and refused_ makes Put answer
// false; the file is dropped even when it was not received here.
void ImageReceiver::Fail() {
  refused_ = true;
  ended_ = true;
  CachedImage& r = *record_;
  r.decoder.reset();
  r.picture = {};
  r.file.clear();
  r.file.shrink_to_fit();
  r.file_complete = false;
  r.state = ImageState::kBroken;
  Image_NotifySizeKnown(r);
  Image_NotifyPixelsChanged(r);
}

bool ImageReceiver::Put(std::span<const std::uint8_t> bytes) {
  // After a successful Finish this keeps answering true, so the rest of a stream is accepted and
  // ignored.
  if (ended_) return !refused_;
  CachedImage& r = *record_;
  received_ += bytes.size();
  if (keep_file_) {
    // Checked before the insert, so the kept file never grows past max_file_bytes.
    if (r.file.size() + bytes.size() > limits_.max_file_bytes) {
      Fail();
      return false;
    }
    // The file grows with what arrives; memory that cannot be had ends the
    // picture inside this module.
    try {
      r.file.insert(r.file.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
      out_of_memory_ = true;
      Fail();
      return false;
    }
  }
  if (!r.decoder) return true;  // decoded already; the rest only completes the file
  bool had_size = r.decoder->SizeKnown();
  DecodeStatus status = r.decoder->Feed(bytes);
  if (status == DecodeStatus::kFailed) {
    Fail();
    return false;
  }
  // The header's size replaces the tag's WIDTH and HEIGHT as soon as it is decoded, and layout is
  // told only once.
  if (!had_size && r.decoder->SizeKnown()) {
    r.size_known = true;
    r.width = r.decoder->Picture().width;
    r.height = r.decoder->Picture().height;
    Image_NotifySizeKnown(r);
  }
  // Redraws are asked only when the decoder wrote new pixels.
  if (r.decoder->Progress() != shown_progress_) {
    shown_progress_ = r.decoder->Progress();
    Image_NotifyPixelsChanged(r);
  }
  return true;
}

void ImageReceiver::Finish() {
  if (ended_) return;
  ended_ = true;
  CachedImage& r = *record_;
  DecodeStatus status = r.decoder->Finish();
  if (status == DecodeStatus::kFailed) {
    refused_ = false;
    Fail();
    return;
  }
  r.picture = r.decoder->TakePicture();
  r.decoder.reset();
  // The final size comes from the picture itself, so listeners hear of the size here only when no
  // header gave it earlier.
  if (Prefs().image_colour_cube) Picture_DitherToCube(r.picture);
  bool had_size = r.size_known;
  r.size_known = true;
  r.width = r.picture.width;
  r.height = r.picture.height;
  if (keep_file_) {
    r.file.shrink_to_fit();
    r.file_complete = true;
  }
  r.state = ImageState::kLoaded;
  if (!had_size) Image_NotifySizeKnown(r);
  Image_NotifyPixelsChanged(r);
  // Trimming runs last, since the new pixels and file may push the cache over its memory budget.
  Image_Trim();
}

void ImageReceiver::Abort(bool stopped) {
  if (ended_) return;
  ended_ = true;
  CachedImage& r = *record_;
  r.decoder.reset();
  r.picture = {};
  if (keep_file_) {
    r.file.clear();
    r.file.shrink_to_fit();
    r.file_complete = false;
  }
  // A stopped picture goes back to missing so it can be loaded again; otherwise it becomes broken.
  r.state = stopped ? ImageState::kMissing : ImageState::kBroken;
  Image_NotifyPixelsChanged(r);
}

}  // namespace kv

// Feeds one picture's file into its cache record as it arrives: keeps the file
// (bounded), decodes it block by block, records the size as soon as the header
// gives it, and tells the windows that show the picture. The inline image
// streams use it for data from the network, the loader for decoding a kept file
// again.
#pragma once

#include <memory>
#include <span>

#include "images/image_cache.h"

namespace kv {

class ImageReceiver {
 public:
  // `keep_file`: the bytes are kept in the record (false when they are the
  // record's own file being decoded again).
  ImageReceiver(std::shared_ptr<CachedImage> record, ImageKind kind, bool keep_file,
                const ImageLimits& limits = {});

  // False once the receiver refuses more data: the file is over its limit, memory
  // ran out, or the data cannot be this kind of picture. The record is broken
  // then and the caller stops delivering.
  bool Put(std::span<const std::uint8_t> bytes);
  // The data is complete: the picture (whole or partial) is stored, or the
  // record is broken. Nothing happens after a refusal.
  void Finish();
  // The load ended without its data: missing again when it was stopped (so a
  // later load tries again), else broken.
  void Abort(bool stopped);

  bool Refused() const { return refused_; }
  // The refusal was for want of memory (the caller says so once).
  bool OutOfMemory() const { return out_of_memory_; }
  std::size_t Received() const { return received_; }
  const std::shared_ptr<CachedImage>& Record() const { return record_; }

 private:
  void Fail();

  std::shared_ptr<CachedImage> record_;
  ImageLimits limits_;
  bool keep_file_;
  bool refused_ = false;
  bool out_of_memory_ = false;
  bool ended_ = false;
  std::size_t received_ = 0;
  std::int64_t shown_progress_ = 0;
};

}  // namespace kv

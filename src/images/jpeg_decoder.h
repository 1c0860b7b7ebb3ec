// The JPEG decoder, on libjpeg's IJG interface: baseline, progressive and grey
// files (and CMYK ones, converted here), decoded straight into the picture's
// 32-bit words. It is fed the file as it arrives: libjpeg suspends when it runs
// out of data and goes on with the next block. Every call into libjpeg runs under
// an error exit that returns to this decoder (setjmp/longjmp over C frames only),
// with libjpeg's memory and scan limits set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "images/image_decoder.h"

namespace kv {

struct JpegState;

class JpegDecoder final : public ImageDecoder {
 public:
  explicit JpegDecoder(const ImageLimits& limits = {});
  ~JpegDecoder() override;

  DecodeStatus Feed(std::span<const std::uint8_t> bytes) override;
  DecodeStatus Finish() override;

 private:
  void Run();
  // Runs libjpeg on `input` and keeps what it leaves unread; false when the
  // decoding has ended.
  bool RunOn(std::span<const std::uint8_t> input);
  void Fail();

  ImageLimits limits_;
  std::unique_ptr<JpegState> state_;
  DecodeStatus status_ = DecodeStatus::kNeedMore;
  // The bytes libjpeg has not consumed yet; the next block is appended to them.
  std::vector<std::uint8_t> held_;
  std::size_t retry_at_ = 0;  // held bytes needed before libjpeg runs again
};

}  // namespace kv

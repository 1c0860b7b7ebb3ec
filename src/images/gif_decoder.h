// The GIF decoder: GIF87a and GIF89a, the first picture of the file (later frames
// of an animation, text and application extensions are passed over), interlaced
// rows, and the transparent colour of a Graphic Control Extension, which becomes
// a transparent pixel. It is fed the file as it arrives and writes each pixel as
// soon as its LZW code has been read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "images/image_decoder.h"

namespace kv {

class GifDecoder final : public ImageDecoder {
 public:
  explicit GifDecoder(const ImageLimits& limits = {});

  DecodeStatus Feed(std::span<const std::uint8_t> bytes) override;
  DecodeStatus Finish() override;

  // The transparent index in force for the first picture, or -1.
  int TransparentIndex() const { return transparent_; }

 private:
  enum class Step {
    kHeader,  // signature and logical screen descriptor
    kGlobalTable,
    kBlock,  // the byte that introduces the next block
    kExtensionLabel,
    kExtensionSize,  // the length byte of an extension's sub-block
    kExtensionData,
    kDescriptor,  // the image descriptor after ','
    kLocalTable,
    kCodeSize,  // the LZW minimum code size
    kDataSize,  // the length byte of an image data sub-block
    kData,
    kEnded,
  };

  void Expect(Step step, std::size_t bytes);
  void Process(std::span<const std::uint8_t> block);
  void Descriptor(std::span<const std::uint8_t> block);
  void SetPalette(std::span<const std::uint8_t> table);
  void StartLzw(int min_code_size);
  void DecodeData(std::span<const std::uint8_t> data);
  bool Code(unsigned code);
  void Emit(const std::uint8_t* reversed, int count);
  void NextRow();
  void End(DecodeStatus status);
  // The answer for data that stops before the picture is complete.
  DecodeStatus Cut() const;

  ImageLimits limits_;
  Step step_ = Step::kHeader;
  DecodeStatus status_ = DecodeStatus::kNeedMore;
  std::size_t need_ = 13;
  std::vector<std::uint8_t> pending_;  // the bytes of a fixed-size part being gathered
  std::size_t data_left_ = 0;          // of the current image data sub-block

  int global_size_ = 0;
  std::array<std::uint8_t, 768> global_{};  // red, green, blue triplets
  int extension_label_ = 0;
  bool first_sub_block_ = false;
  int transparent_ = -1;
  bool interlaced_ = false;
  std::array<std::uint32_t, 256> palette_{};  // index to premultiplied colour

  // LZW state. Every table entry's prefix is a smaller code, so a walk down a
  // chain ends within 4096 steps and the output stack cannot overflow.
  unsigned min_code_size_ = 0;
  unsigned clear_ = 0;
  unsigned code_size_ = 0;
  unsigned next_free_ = 0;
  unsigned limit_ = 0;
  int previous_ = -1;  // -1 right after a clear code
  std::uint8_t first_ = 0;
  std::uint32_t bits_ = 0;  // never more than 12 + 8 bits are held
  unsigned bit_count_ = 0;
  std::array<std::uint16_t, 4096> prefix_{};
  std::array<std::uint8_t, 4096> suffix_{};
  std::array<std::uint8_t, 4097> stack_{};

  // Where the next pixel goes.
  int x_ = 0;
  int y_ = 0;
  int pass_ = 0;
  int rows_left_ = 0;
  std::uint32_t* row_ = nullptr;
};

}  // namespace kv

// The GIF decoder; see gif_decoder.h. The file is parsed by a small state machine
// over its parts: fixed-size parts are gathered in `pending_`, image data is fed
// through the LZW decoder straight from the caller's bytes.
#include "images/gif_decoder.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr unsigned kMaxCodes = 4096;

// The interlaced passes: the first row and the step of each.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

unsigned Word(const std::uint8_t* p) {
  return p[0] | unsigned{p[1]} << 8;
}

}  // namespace

GifDecoder::GifDecoder(const ImageLimits& limits) : limits_(limits) {
  pending_.reserve(768);
}

void GifDecoder::Expect(Step step, std::size_t bytes) {
  step_ = step;
  need_ = bytes;
}

void GifDecoder::End(DecodeStatus status) {
  status_ = status;
  step_ = Step::kEnded;
}

DecodeStatus GifDecoder::Cut() const {
  // Pixels that were decoded are shown; a picture without a single one is broken.
  return progress_ > 0 ? DecodeStatus::kPartial : DecodeStatus::kFailed;
}

DecodeStatus GifDecoder::Feed(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && status_ == DecodeStatus::kNeedMore) {
    if (step_ == Step::kData) {
      std::size_t take = std::min(bytes.size() - at, data_left_);
      data_left_ -= take;
      DecodeData(bytes.subspan(at, take));
      at += take;
      if (data_left_ == 0 && step_ == Step::kData) Expect(Step::kDataSize, 1);
      continue;
    }
    std::size_t take = std::min(bytes.size() - at, need_ - pending_.size());
    pending_.insert(pending_.end(), bytes.begin() + at, bytes.begin() + at + take);
    at += take;
    if (pending_.size() == need_) {
      Process(pending_);
      pending_.clear();
    }
  }
  return status_;
}

DecodeStatus GifDecoder::Finish() {
  if (status_ == DecodeStatus::kNeedMore) End(Cut());
  return status_;
}

void GifDecoder::Process(std::span<const std::uint8_t> block) {
  const std::uint8_t* p = block.data();
  switch (step_) {
    case Step::kHeader: {
      if (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0) {
        return End(DecodeStatus::kFailed);
      }
      unsigned packed = p[10];
      if (packed & 0x80) {
        global_size_ = 2 << (packed & 7);
        return Expect(Step::kGlobalTable, 3 * std::size_t(global_size_));
      }
      return Expect(Step::kBlock, 1);
    }
    case Step::kGlobalTable:
      std::copy(block.begin(), block.end(), global_.begin());
      return Expect(Step::kBlock, 1);
    case Step::kBlock:
      switch (p[0]) {
        case 0x21:
          return Expect(Step::kExtensionLabel, 1);
        case 0x2C:
          return Expect(Step::kDescriptor, 9);
        case 0x3B:
          // A trailer before any picture is passed over; a file that really ends
          // there has no picture when its data runs out.
          return Expect(Step::kBlock, 1);
        default:
          return End(DecodeStatus::kFailed);
      }
    case Step::kExtensionLabel:
      extension_label_ = p[0];
      first_sub_block_ = true;
      return Expect(Step::kExtensionSize, 1);
    case Step::kExtensionSize:
      if (p[0] == 0) return Expect(Step::kBlock, 1);
      return Expect(Step::kExtensionData, p[0]);
    case Step::kExtensionData:
      // The Graphic Control Extension's first sub-block: packed byte, delay, index.
      if (extension_label_ == 0xF9 && first_sub_block_ && block.size() >= 4) {
        transparent_ = (p[0] & 1) ? p[3] : -1;
      }
      first_sub_block_ = false;
      return Expect(Step::kExtensionSize, 1);
    case Step::kDescriptor:
      return Descriptor(block);
    case Step::kLocalTable:
      SetPalette(block);
      return Expect(Step::kCodeSize, 1);
    case Step::kCodeSize:
      StartLzw(p[0]);
      return;
    case Step::kDataSize:
      if (p[0] == 0) return End(Cut());  // the image data ended before its last pixel
      data_left_ = p[0];
      step_ = Step::kData;
      return;
    case Step::kData:
    case Step::kEnded:
      return;
  }
}

void GifDecoder::Descriptor(std::span<const std::uint8_t> block) {
  const std::uint8_t* p = block.data();
  unsigned width = Word(p + 4);
  unsigned height = Word(p + 6);
  unsigned packed = p[8];
  if (!MakePicture(limits_, width, height)) return End(DecodeStatus::kFailed);
  interlaced_ = (packed & 0x40) != 0;
  rows_left_ = picture_.height;
  row_ = picture_.Row(0);
  if (packed & 0x80) return Expect(Step::kLocalTable, 3 * (std::size_t{2} << (packed & 7)));
  SetPalette(std::span(global_).first(3 * std::size_t(global_size_)));
  Expect(Step::kCodeSize, 1);
}

void GifDecoder::SetPalette(std::span<const std::uint8_t> table) {
  // Indices past the table's end (and every index of a file with no table) are
  // opaque black.
  palette_.fill(Opaque(0, 0, 0));
  for (std::size_t i = 0; i < table.size() / 3; ++i) {
    palette_[i] = Opaque(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
  }
  if (transparent_ >= 0) palette_[transparent_] = 0;
}

void GifDecoder::StartLzw(int min_code_size) {
  // Literal codes must fit a byte; anything else cannot be a picture's data.
  if (min_code_size < 1 || min_code_size > 8) return End(DecodeStatus::kFailed);
  min_code_size_ = static_cast<unsigned>(min_code_size);
  clear_ = 1u << min_code_size_;
  for (unsigned i = 0; i < clear_; ++i)
    suffix_[i] = static_cast<std::uint8_t>(i);
  code_size_ = min_code_size_ + 1;
  next_free_ = clear_ + 2;
  limit_ = clear_ * 2;
  previous_ = -1;
  Expect(Step::kDataSize, 1);
}

void GifDecoder::DecodeData(std::span<const std::uint8_t> data) {
  for (std::uint8_t byte : data) {
    bits_ |= std::uint32_t{byte} << bit_count_;
    bit_count_ += 8;
    while (bit_count_ >= code_size_) {
      unsigned code = bits_ & ((1u << code_size_) - 1);
      bits_ >>= code_size_;
      bit_count_ -= code_size_;
      if (!Code(code)) return;
    }
  }
}

// One LZW code: its string goes to the picture. False when decoding has ended.
bool GifDecoder::Code(unsigned code) {
  if (code == clear_) {
    code_size_ = min_code_size_ + 1;
    next_free_ = clear_ + 2;
    limit_ = clear_ * 2;
    previous_ = -1;
    return true;
  }
  if (code == clear_ + 1) {  // the end code before the last pixel
    End(Cut());
    return false;
  }
  if (previous_ < 0) {
    // The first code after a clear must be a literal.
    if (code > clear_) {
      End(Cut());
      return false;
    }
    first_ = static_cast<std::uint8_t>(code);
    previous_ = static_cast<int>(code);
    stack_[0] = first_;
    Emit(stack_.data(), 1);
    return status_ == DecodeStatus::kNeedMore;
  }
  // A code past the next free entry refers to nothing: the data is corrupt.
  if (code > next_free_) {
    End(Cut());
    return false;
  }
  int sp = 0;
  unsigned c = code;
  if (code == next_free_) {
    // The string of the previous code followed by its own first byte.
    stack_[sp++] = first_;
    c = static_cast<unsigned>(previous_);
  }
  while (c >= clear_) {
    stack_[sp++] = suffix_[c];
    c = prefix_[c];
  }
  stack_[sp++] = static_cast<std::uint8_t>(c);
  first_ = static_cast<std::uint8_t>(c);
  if (next_free_ < kMaxCodes) {
    prefix_[next_free_] = static_cast<std::uint16_t>(previous_);
    suffix_[next_free_] = first_;
    ++next_free_;
    if (next_free_ == limit_ && limit_ < kMaxCodes) {
      limit_ *= 2;
      ++code_size_;
    }
  }
  previous_ = static_cast<int>(code);
  Emit(stack_.data(), sp);
  return status_ == DecodeStatus::kNeedMore;
}

// Writes `count` indices, held last first, as pixels.
void GifDecoder::Emit(const std::uint8_t* reversed, int count) {
  const std::int32_t width = picture_.width;
  progress_ += count;
  while (count > 0 && rows_left_ > 0) {
    int run = std::min(count, width - x_);
    std::uint32_t* out = row_ + x_;
    for (int i = 0; i < run; ++i)
      out[i] = palette_[reversed[count - 1 - i]];
    count -= run;
    x_ += run;
    if (x_ == width) NextRow();
  }
  // Pixels past the last row are dropped; the picture is complete.
  if (rows_left_ == 0) End(DecodeStatus::kDone);
}

void GifDecoder::NextRow() {
  x_ = 0;
  if (--rows_left_ == 0) return;
  if (!interlaced_) {
    ++y_;
  } else {
    y_ += kPassStep[pass_];
    // A pass whose first row lies past the picture adds no rows.
    while (y_ >= picture_.height && pass_ < 3)
      y_ = kPassStart[++pass_];
  }
  row_ = picture_.Row(y_);
}

}  // namespace kv

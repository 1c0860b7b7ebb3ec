// The JPEG decoder; see jpeg_decoder.h.
//
// libjpeg reports a fatal error through its error_exit, which must not return.
// Ours longjmps back to Guard(), which is the only function that calls setjmp.
// Between Guard() and libjpeg there are only the plain step functions below, and
// no C++ object with a destructor lives in any of those frames, so the jump skips
// nothing that needs cleaning up.
#include "images/jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kv {

static_assert(std::endian::native == std::endian::little,
              "JCS_EXT_BGRA puts 0xAARRGGBB words in memory only on little-endian machines");

namespace {

// A file with more warnings than this (corrupt data libjpeg works around) is
// given up: each warning can cost a whole pass over the picture.
constexpr int kMaxWarnings = 1000;

// After libjpeg suspends, it is run again once this many more bytes have come.
constexpr std::size_t kRetryBytes = 4096;

enum Phase { kHeader, kStart, kRows, kDone };

}  // namespace

struct JpegState {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  Phase phase = kHeader;
  bool created = false;
  bool at_end = false;        // no more data will come
  bool end_inserted = false;  // the file was cut and an end marker made up
  bool output_started = false;
  long skip_pending = 0;  // bytes libjpeg asked to skip that have not arrived yet
  int warnings = 0;
  int max_scans = 0;
  bool cmyk = false;
  platform::Picture* picture = nullptr;
  JSAMPARRAY cmyk_row = nullptr;
};

namespace {

JpegState* StateOf(j_common_ptr info) {
  return static_cast<JpegState*>(info->client_data);
}

[[noreturn]] void ErrorExit(j_common_ptr info) {
  std::longjmp(StateOf(info)->jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && ++StateOf(info)->warnings > kMaxWarnings) ErrorExit(info);
}

void OutputMessage(j_common_ptr) {}

void ScanLimit(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > StateOf(info)->max_scans) ErrorExit(info);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Out of data: suspend, unless the file has ended, when an end marker is made up
// so that libjpeg finishes with what it has.
boolean FillInput(j_decompress_ptr info) {
  JpegState* s = StateOf(reinterpret_cast<j_common_ptr>(info));
  if (!s->at_end) return FALSE;
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  s->end_inserted = true;
  s->source.next_input_byte = kEnd;
  s->source.bytes_in_buffer = 2;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  JpegState* s = StateOf(reinterpret_cast<j_common_ptr>(info));
  if (count <= 0) return;
  auto have = static_cast<long>(s->source.bytes_in_buffer);
  if (count <= have) {
    s->source.next_input_byte += count;
    s->source.bytes_in_buffer -= static_cast<std::size_t>(count);
    return;
  }
  s->source.next_input_byte += have;
  s->source.bytes_in_buffer = 0;
  s->skip_pending += count - have;
}

// The step functions Guard() runs. Each answers 1 when it finished its phase, 0
// when libjpeg suspended for more data.
int ReadHeader(JpegState* s) {
  return jpeg_read_header(&s->info, TRUE) == JPEG_HEADER_OK ? 1 : 0;
}

int StartDecompress(JpegState* s) {
  return jpeg_start_decompress(&s->info) ? 1 : 0;
}

void CmykToPicture(const JSAMPLE* in, std::uint32_t* out, JDIMENSION width) {
  // Adobe writes CMYK inverted: each value is already 255 minus the ink.
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    unsigned k = in[3];
    out[x] = Opaque(in[0] * k / 255, in[1] * k / 255, in[2] * k / 255);
  }
}

int ReadRows(JpegState* s) {
  jpeg_decompress_struct& info = s->info;
  platform::Picture& picture = *s->picture;
  while (info.output_scanline < info.output_height) {
    JDIMENSION y = info.output_scanline;
    if (s->cmyk) {
      if (jpeg_read_scanlines(&info, s->cmyk_row, 1) == 0) return 0;
      CmykToPicture(s->cmyk_row[0], picture.Row(static_cast<std::int32_t>(y)), info.output_width);
      continue;
    }
    JSAMPROW rows[16];
    JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - y);
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(picture.Row(static_cast<std::int32_t>(y + i)));
    }
    if (jpeg_read_scanlines(&info, rows, count) == 0) return 0;
  }
  return 1;
}

// Runs one step with the error exit armed: the step's answer, or -1 after a
// libjpeg error.
int Guard(JpegState* s, int (*step)(JpegState*)) {
  if (setjmp(s->jump) != 0) return -1;
  return step(s);
}

int Create(JpegState* s) {
  jpeg_create_decompress(&s->info);
  return 1;
}

}  // namespace

JpegDecoder::JpegDecoder(const ImageLimits& limits)
    : limits_(limits), state_(std::make_unique<JpegState>()) {
  JpegState& s = *state_;
  s.max_scans = limits_.jpeg_max_scans;
  s.info.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = ErrorExit;
  s.errors.emit_message = EmitMessage;
  s.errors.output_message = OutputMessage;
  s.info.client_data = &s;
  if (Guard(&s, Create) < 0) {
    status_ = DecodeStatus::kFailed;
    return;
  }
  s.created = true;
  s.info.mem->max_memory_to_use = static_cast<long>(limits_.jpeg_memory);
  s.source.init_source = InitSource;
  s.source.fill_input_buffer = FillInput;
  s.source.skip_input_data = SkipInput;
  s.source.resync_to_restart = jpeg_resync_to_restart;
  s.source.term_source = TermSource;
  s.info.src = &s.source;
  s.progress.progress_monitor = ScanLimit;
  s.info.progress = &s.progress;
}

JpegDecoder::~JpegDecoder() {
  if (state_->created) jpeg_destroy_decompress(&state_->info);
}

void JpegDecoder::Fail() {
  // Rows that were written stay; a picture without any is broken.
  status_ = state_->output_started && state_->info.output_scanline > 0 ? DecodeStatus::kPartial
                                                                       : DecodeStatus::kFailed;
  state_->phase = kDone;
}

void JpegDecoder::Run() {
  JpegState& s = *state_;
  while (status_ == DecodeStatus::kNeedMore) {
    int answer = 0;
    switch (s.phase) {
      case kHeader:
        answer = Guard(&s, ReadHeader);
        if (answer == 1) {
          if (!MakePicture(limits_, s.info.image_width, s.info.image_height)) return Fail();
          s.cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
          s.info.out_color_space = s.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
          s.picture = &picture_;
          s.phase = kStart;
        }
        break;
      case kStart:
        answer = Guard(&s, StartDecompress);
        if (answer == 1) {
          // No scaling is asked for, so the output has the header's size.
          if (s.info.output_width != JDIMENSION(picture_.width) ||
              s.info.output_height != JDIMENSION(picture_.height)) {
            return Fail();
          }
          if (s.cmyk) {
            s.cmyk_row = (*s.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.info),
                                                     JPOOL_IMAGE, s.info.output_width * 4, 1);
          }
          s.output_started = true;
          s.phase = kRows;
        }
        break;
      case kRows: {
        JDIMENSION before = s.info.output_scanline;
        answer = Guard(&s, ReadRows);
        progress_ += s.info.output_scanline - before;
        if (answer == 1) {
          s.phase = kDone;
          status_ = s.end_inserted ? DecodeStatus::kPartial : DecodeStatus::kDone;
        }
        break;
      }
      case kDone:
        return;
    }
    if (answer < 0) return Fail();
    if (answer == 0) return;  // suspended: wait for more data
  }
}

bool JpegDecoder::RunOn(std::span<const std::uint8_t> input) {
  JpegState& s = *state_;
  s.source.next_input_byte = input.data();
  s.source.bytes_in_buffer = input.size();
  Run();
  if (status_ != DecodeStatus::kNeedMore) {
    held_.clear();
    return false;
  }
  // Only what libjpeg left unread is kept (input is held_ or the caller's bytes).
  auto unread = input.last(s.source.bytes_in_buffer);
  if (input.data() == held_.data()) {
    held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(unread.size()));
  } else {
    held_.assign(unread.begin(), unread.end());
  }
  s.source.next_input_byte = nullptr;
  s.source.bytes_in_buffer = 0;
  return true;
}

DecodeStatus JpegDecoder::Feed(std::span<const std::uint8_t> bytes) {
  if (status_ != DecodeStatus::kNeedMore || bytes.empty()) return status_;
  JpegState& s = *state_;
  // Bytes libjpeg asked to skip are dropped as they arrive.
  auto skip = static_cast<std::size_t>(std::min<long>(s.skip_pending, long(bytes.size())));
  s.skip_pending -= static_cast<long>(skip);
  bytes = bytes.subspan(skip);
  if (held_.size() + bytes.size() > limits_.max_file_bytes) {
    Fail();
    return status_;
  }
  // libjpeg reads from the caller's bytes when nothing is held, so a whole file
  // is never copied; only what it leaves unread is kept for the next block.
  std::span<const std::uint8_t> input = bytes;
  if (!held_.empty()) {
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    input = held_;
    // After a suspension libjpeg starts its marker or MCU over; trying again for
    // every small block would read a long marker over and over.
    if (held_.size() < retry_at_) return status_;
  }
  if (RunOn(input)) retry_at_ = held_.size() + kRetryBytes;
  return status_;
}

DecodeStatus JpegDecoder::Finish() {
  if (status_ != DecodeStatus::kNeedMore) return status_;
  JpegState& s = *state_;
  // What was held back waiting for more data is read first.
  if (!held_.empty() && !RunOn(held_)) return status_;
  if (s.output_started) {
    // Rows were being written: the ones that did not come keep the fill rather
    // than libjpeg's grey guess for data it never saw.
    Fail();
    return status_;
  }
  // Before the first row (a progressive file gathers all its scans first): let
  // libjpeg finish on the scans that came, as an image cut short.
  s.at_end = true;
  s.source.next_input_byte = held_.data();
  s.source.bytes_in_buffer = held_.size();
  Run();
  if (status_ == DecodeStatus::kNeedMore) Fail();
  held_.clear();
  return status_;
}

}  // namespace kv

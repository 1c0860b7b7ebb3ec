// The XBM decoder; see xbm_decoder.h.
//
// The text is read as the bitmap editors write it: "#define NAME_width 10" and
// "#define NAME_height 8" lines, then "static [unsigned] char NAME_bits[] = {"
// (or "short" for X10 bitmaps) and the hexadecimal values, each followed by a
// comma or the closing brace. Sizes are read with overflow checks and the values
// are never read past the end of the text.
#include "images/xbm_decoder.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace kv {

namespace {

constexpr std::string_view kSpace = " \t";
constexpr std::string_view kLineEnds = "\r\n";

std::string_view NextWord(std::string_view& line) {
  std::size_t start = line.find_first_not_of(kSpace);
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  std::size_t end = line.find_first_of(kSpace, start);
  std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
  line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
  return word;
}

// A decimal value; -1 when there is none or it is out of any sensible range.
std::int64_t Decimal(std::string_view word) {
  std::int64_t value = -1;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end == word.data()) return -1;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Header {
  std::int64_t width = -1;
  std::int64_t height = -1;
  int value_bits = 0;    // 8 for X11 ("char"), 16 for X10 ("short"); 0 none yet
  std::size_t data = 0;  // where the values start
  bool pixmap = false;
};

// Reads lines up to the array declaration.
Header ReadHeader(std::string_view text) {
  Header header;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(kLineEnds, at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = text.find_first_not_of(kLineEnds, end);
    if (at == std::string_view::npos) at = text.size();

    std::string_view rest = line;
    std::string_view first = NextWord(rest);
    if (first == "#define") {
      std::string_view name = NextWord(rest);
      std::int64_t value = Decimal(NextWord(rest));
      std::size_t underscore = name.rfind('_');
      std::string_view key =
          underscore == std::string_view::npos ? name : name.substr(underscore + 1);
      if (key == "width") header.width = value;
      if (key == "height") header.height = value;
    } else if (first == "static") {
      std::string_view type = NextWord(rest);
      if (type == "unsigned") type = NextWord(rest);
      if (type == "short" || type == "char") {
        if (type == "char" && NextWord(rest).starts_with('*')) {
          header.pixmap = true;
          return header;
        }
        header.value_bits = type == "char" ? 8 : 16;
        // The values start after the brace, on this line or a later one.
        std::size_t brace = text.find('{', static_cast<std::size_t>(line.data() - text.data()));
        header.data = brace == std::string_view::npos ? text.size() : brace + 1;
        return header;
      }
    }
  }
  return header;
}

// Reads the next value: hexadecimal digits (with or without "0x"), then skips to
// after the next ',' or '}'. False when the text holds no further value.
bool NextValue(std::string_view text, std::size_t& at, unsigned& value) {
  while (at < text.size() && HexDigit(text[at]) < 0) {
    if (text[at] == '}') return false;
    ++at;
  }
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    at += 2;
  }
  value = 0;
  int digits = 0;
  for (; at < text.size(); ++at) {
    int d = HexDigit(text[at]);
    if (d < 0) break;
    // Only the low 16 bits matter; more digits cannot overflow the word.
    value = ((value << 4) | static_cast<unsigned>(d)) & 0xFFFFu;
    ++digits;
  }
  if (digits == 0) return false;
  while (at < text.size() && text[at] != ',' && text[at] != '}')
    ++at;
  if (at < text.size() && text[at] == ',') ++at;
  return true;
}

}  // namespace

XbmDecoder::XbmDecoder(const ImageLimits& limits) : limits_(limits) {}

DecodeStatus XbmDecoder::Feed(std::span<const std::uint8_t> bytes) {
  if (status_ != DecodeStatus::kNeedMore) return status_;
  if (text_.size() + bytes.size() > limits_.max_file_bytes) {
    status_ = DecodeStatus::kFailed;
    return status_;
  }
  text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return status_;
}

DecodeStatus XbmDecoder::Finish() {
  if (status_ != DecodeStatus::kNeedMore) return status_;
  status_ = DecodeStatus::kFailed;
  std::string_view text = text_;
  Header header = ReadHeader(text);
  if (header.pixmap || header.value_bits == 0) return status_;
  // A zero byte before the data is no text file.
  if (text.substr(0, header.data).find('\0') != std::string_view::npos) return status_;
  if (!MakePicture(limits_, header.width, header.height)) return status_;

  const int width = picture_.width;
  const int bits = header.value_bits;
  const int values_per_row = (width + bits - 1) / bits;
  std::size_t at = header.data;
  for (int y = 0; y < picture_.height; ++y) {
    std::uint32_t* row = picture_.Row(y);
    for (int v = 0; v < values_per_row; ++v) {
      unsigned value = 0;
      if (!NextValue(text, at, value)) {
        // The data ended early: the rows that came are kept, the rest is fill.
        status_ = y > 0 || v > 0 ? DecodeStatus::kPartial : DecodeStatus::kFailed;
        return status_;
      }
      int x0 = v * bits;
      int count = std::min(bits, width - x0);
      for (int i = 0; i < count; ++i) {
        if (value >> i & 1) row[x0 + i] = kXbmForeground;
      }
      progress_ += count;
    }
  }
  text_.clear();
  text_.shrink_to_fit();
  status_ = DecodeStatus::kDone;
  return status_;
}

}  // namespace kv

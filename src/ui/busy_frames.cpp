// The busy animation's frames; see busy_frames.h.
#include "ui/busy_frames.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kv {

namespace {

// Where the single index directive of a pattern is: its start, its length and
// its zero-padded width (0: plain "%d").
struct Directive {
  std::size_t start = 0;
  std::size_t length = 0;
  int width = 0;
};

// For "frame%03d.bmp" this gives start 5, length 4 and width 3. A pattern without '%', or with
// "%%", "%0d", "%00d" or a '%' not ending in 'd', gives nothing.
std::optional<Directive> FindDirective(std::string_view pattern) {
  std::optional<Directive> found;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (found) return std::nullopt;  // a second '%' of any kind
    Directive directive{i, 0, 0};
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '0') {
      ++j;
      if (j >= pattern.size() || pattern[j] < '1' || pattern[j] > '9') return std::nullopt;
      directive.width = pattern[j] - '0';
      ++j;
    }
    if (j >= pattern.size() || pattern[j] != 'd') return std::nullopt;
    directive.length = j + 1 - i;
    found = directive;
    // The loop's ++i then resumes after the 'd'.
    i = j;
  }
  return found;
}

std::uint32_t Read16(std::span<const unsigned char> b, std::size_t at) {
  // Little-endian. The caller must have checked that both bytes lie within the span.
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

std::uint32_t Read32(std::span<const unsigned char> b, std::size_t at) {
  return Read16(b, at) | Read16(b, at + 2) << 16;
}

}  // namespace

bool BusyFrames_HasCustom(const Preferences& prefs) {
  return !prefs.vandrel.empty() && FindDirective(prefs.vandrel).has_value();
}

int BusyFrames_Count(const Preferences& prefs) {
  if (!BusyFrames_HasCustom(prefs)) return kBuiltinBusyFrames;
  // A count of 0 becomes 1, and a count of 1000 becomes 512.
  return std::clamp(prefs.vandrel_count, 1, kMaxBusyFrames);
}

std::optional<std::string> BusyFrames_FileName(std::string_view pattern, int index) {
  std::optional<Directive> directive = FindDirective(pattern);
  if (!directive || index < 0) return std::nullopt;
  // The width only pads and never truncates: width 2 turns index 5 into "05", but index 123 stays
  // "123".
  std::string number = std::to_string(index);
  if (number.size() < static_cast<std::size_t>(directive->width))
    number.insert(0, static_cast<std::size_t>(directive->width) - number.size(), '0');
  std::string name(pattern.substr(0, directive->start));
  name += number;
  name += pattern.substr(directive->start + directive->length);
  return name;
}

bool BusyFrames_CheckBmp(std::span<const unsigned char> bytes) {
  constexpr std::size_t kFileHeader = 14;
  // Needs the 14-byte file header plus 12 bytes, enough to read the header size and every field of
  // a core header.
  if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint32_t header = Read32(bytes, kFileHeader);
  long long width = 0;
  long long height = 0;
  std::uint32_t bits = 0;
  std::size_t palette = 0;
  if (header == 12) {
    width = Read16(bytes, kFileHeader + 4);
    height = Read16(bytes, kFileHeader + 6);
    bits = Read16(bytes, kFileHeader + 10);
    // A core header's colour table has 16 entries of 3 bytes; the information header's table below
    // uses 4 bytes per entry.
    palette = 16 * 3;
  } else {
    // The whole header must lie within the bytes before its fields at offsets up to 20 are read.
    if (header < 40 || header > 124 || bytes.size() < kFileHeader + header) return false;
    // Read as signed so that a negative height survives for the llabs below.
    width = static_cast<std::int32_t>(Read32(bytes, kFileHeader + 4));
    height = static_cast<std::int32_t>(Read32(bytes, kFileHeader + 8));
    bits = Read16(bytes, kFileHeader + 14);
    if (Read32(bytes, kFileHeader + 16) != 0) return false;  // compressed
    palette = 16 * 4;
  }
  height = std::llabs(height);  // a negative height is a top-down picture
  if (bits != 4 || width < 1 || height < 1 || width > kBusyFrameSideMax ||
      height > kBusyFrameSideMax)
    return false;
  // Rows are padded to 4 bytes: width 5 gives (20 + 31) / 32 * 4 = 4 bytes, and width 9 gives 8.
  const auto row = static_cast<std::size_t>((width * 4 + 31) / 32 * 4);
  const std::size_t needed =
      kFileHeader + header + palette + row * static_cast<std::size_t>(height);
  // Counts header, colour table and rows laid end to end. For 16×16 with a 40-byte header: 14 + 40
  // + 64 + 8 × 16 = 246 bytes.
  return needed <= bytes.size();
}

}  // namespace kv

// iconv conversions between CP932 and UTF-8, and the mode-aware conversions of
// engine text; see text_codec.h.
#include "platform/text_codec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Owns an iconv descriptor.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  Iconv cd(to, from);
  if (!cd.ok()) return std::nullopt;
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (src_left > 0) {
    std::size_t r = ::iconv(cd.get(), &src, &src_left, &dst, &dst_left);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        std::size_t used = out.size() - dst_left;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dst_left = out.size() - used;
        continue;
      }
      return std::nullopt;  // EILSEQ or EINVAL: not representable, or cut short
    }
    if (r != 0) return std::nullopt;  // iconv replaced something irreversibly
  }
  out.resize(out.size() - dst_left);
  return out;
}

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Rows of the pair table: one per lead byte.
int LeadIndex(unsigned char lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}

// Every CP932 double-byte character, read from iconv once: the character of each
// pair (0 for none), and for each character the pair that writes it (the one iconv
// itself writes where CP932 has duplicates).
struct Cp932Pairs {
  std::vector<char32_t> chars = std::vector<char32_t>(60 * 256, 0);
  std::unordered_map<char32_t, std::uint16_t> pair_of;

  char32_t At(unsigned char lead, unsigned char trail) const {
    return chars[LeadIndex(lead) * 256 + trail];
  }
};

char32_t DecodeOne(iconv_t cd, const char* bytes, std::size_t length) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(bytes);
  wchar_t result = 0;
  char* dst = reinterpret_cast<char*>(&result);
  std::size_t dst_left = sizeof result;
  if (::iconv(cd, &src, &length, &dst, &dst_left) != 0 || dst_left != 0 || length != 0) return 0;
  return static_cast<char32_t>(result);
}

std::string EncodeOne(iconv_t cd, char32_t c) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  auto code = static_cast<wchar_t>(c);
  char* src = reinterpret_cast<char*>(&code);
  std::size_t src_left = sizeof code;
  char out[8];
  char* dst = out;
  std::size_t dst_left = sizeof out;
  if (::iconv(cd, &src, &src_left, &dst, &dst_left) != 0 || src_left != 0) return {};
  return std::string(out, sizeof out - dst_left);
}

Cp932Pairs BuildCp932Pairs() {
  Cp932Pairs pairs;
  // wchar_t is a UTF-32 code unit in the machine's byte order here.
  static_assert(sizeof(wchar_t) == 4);
  Iconv decode("WCHAR_T", "CP932");
  Iconv encode("CP932", "WCHAR_T");
  if (!decode.ok() || !encode.ok()) return pairs;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char32_t c = DecodeOne(decode.get(), bytes, 2);
      pairs.chars[LeadIndex(static_cast<unsigned char>(lead)) * 256 + trail] = c;
    }
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      char32_t c = pairs.chars[LeadIndex(static_cast<unsigned char>(lead)) * 256 + trail];
      if (c == 0 || pairs.pair_of.count(c)) continue;
      std::uint16_t pair = static_cast<std::uint16_t>(lead << 8 | trail);
      std::string preferred = EncodeOne(encode.get(), c);
      if (preferred.size() == 2) {
        auto p_lead = static_cast<unsigned char>(preferred[0]);
        auto p_trail = static_cast<unsigned char>(preferred[1]);
        if (IsLeadByte(p_lead) && IsTrailByte(p_trail) && pairs.At(p_lead, p_trail) == c)
          pair = static_cast<std::uint16_t>(p_lead << 8 | p_trail);
      }
      pairs.pair_of.emplace(c, pair);
    }
  }
  return pairs;
}

const Cp932Pairs& Pairs() {
  static const Cp932Pairs pairs = BuildCp932Pairs();
  return pairs;
}

// windows-1252 at 0x80-0x9F; its five unassigned bytes stand for the C1 controls
// of the same number, so that every byte is shown and written back unchanged.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// At most four bytes, appended at once.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buffer[4];
  std::size_t n = 0;
  if (c < 0x800) {
    buffer[n++] = static_cast<char>(0xC0 | c >> 6);
  } else if (c < 0x10000) {
    buffer[n++] = static_cast<char>(0xE0 | c >> 12);
    buffer[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  } else {
    buffer[n++] = static_cast<char>(0xF0 | c >> 18);
    buffer[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    buffer[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  }
  buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
  out.append(buffer, n);
}

// Reads one character of UTF-8 at `pos` and moves past it; a malformed sequence
// reads as U+FFFD and moves one byte on.
char32_t NextUtf8(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b = byte(pos);
  int length = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 0;
  if (length == 1) {
    ++pos;
    return b;
  }
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return kReplacement;
  }
  char32_t c = b & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    c = c << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return c;
}

// The character of one single byte that is not part of a double-byte character.
char32_t SingleByteChar(unsigned char b, TextMode mode, unsigned char nbsp_byte) {
  if (mode == TextMode::kWestern) return b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
  if (mode == TextMode::kShiftJisLatin1Shift && (b == nbsp_byte || (b >= 0xA0 && b <= 0xDF)))
    return UnshiftLatin1(b, nbsp_byte);
  if (b < 0x80) return b;
  if (b == 0xA0) return 0xA0;  // a no-break space made by a reference without the shift
  if (b <= 0xDF && b >= 0xA1) return 0xFF61 + (b - 0xA1);  // half-width katakana
  return kReplacement;
}

}  // namespace

char32_t EngineNextChar(std::string_view s, std::size_t& pos, TextMode mode,
                        unsigned char nbsp_byte) {
  auto b = static_cast<unsigned char>(s[pos]);
  if (mode == TextMode::kWestern || !IsLeadByte(b)) {
    ++pos;
    return SingleByteChar(b, mode, nbsp_byte);
  }
  if (pos + 1 == s.size()) {
    ++pos;
    return kReplacement;
  }
  auto trail = static_cast<unsigned char>(s[pos + 1]);
  char32_t c = IsTrailByte(trail) ? Pairs().At(b, trail) : 0;
  if (c == 0 && trail < 0x80) {
    ++pos;  // the ASCII byte is read again on its own
    return kReplacement;
  }
  pos += 2;
  return c == 0 ? kReplacement : c;
}

namespace {

// The engine bytes for one character, before the check that they read back as it.
std::string EncodeCandidate(char32_t c, TextMode mode) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (mode == TextMode::kWestern) {
    if (c >= 0xA0 && c <= 0xFF) return std::string(1, static_cast<char>(c));
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i)
      if (kWindows1252High[i] == c) return std::string(1, static_cast<char>(0x80 + i));
    return {};
  }
  if (c >= 0xFF61 && c <= 0xFF9F) return std::string(1, static_cast<char>(0xA1 + (c - 0xFF61)));
  if (c == 0xA0 && mode == TextMode::kShiftJis) return "\xA0";
  auto found = Pairs().pair_of.find(c);
  if (found == Pairs().pair_of.end()) return {};
  return {static_cast<char>(found->second >> 8), static_cast<char>(found->second & 0xFF)};
}

bool ReadsBackAs(std::string_view bytes, char32_t c, TextMode mode, unsigned char nbsp_byte) {
  if (bytes.empty()) return false;
  std::size_t pos = 0;
  return EngineNextChar(bytes, pos, mode, nbsp_byte) == c && pos == bytes.size();
}

// The engine bytes that read back as `c` in the mode; empty when there are none.
std::string EncodeChar(char32_t c, TextMode mode, unsigned char nbsp_byte) {
  std::string bytes;
  // In mode 2 a Latin-1 character is written shifted where the shift is one to
  // one; the rest (such as U+00D7, which shares 0xB7 with U+00A9) try CP932.
  if (mode == TextMode::kShiftJisLatin1Shift && c >= 0xA0 && c <= 0xFF)
    bytes =
        std::string(1, static_cast<char>(ShiftLatin1(static_cast<unsigned char>(c), nbsp_byte)));
  if (!ReadsBackAs(bytes, c, mode, nbsp_byte)) bytes = EncodeCandidate(c, mode);
  if (!ReadsBackAs(bytes, c, mode, nbsp_byte)) bytes.clear();
  return bytes;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932);
}

std::string Sjis(std::string_view utf8_literal) {
  auto converted = Utf8ToCp932(utf8_literal);
  if (!converted) {
    std::fprintf(stderr, "kestravon: built-in text cannot be written in CP932: %.*s\n",
                 static_cast<int>(utf8_literal.size()), utf8_literal.data());
    std::abort();
  }
  return *converted;
}

TextMode TextModeFor(int code_conversion) {
  if (code_conversion == 0) return TextMode::kWestern;
  if (code_conversion == 1) return TextMode::kShiftJis;
  return TextMode::kShiftJisLatin1Shift;
}

unsigned char ShiftLatin1(unsigned char byte, unsigned char nbsp_byte) {
  if (byte >= 0xC0) return static_cast<unsigned char>(byte - 0x20);
  if (byte == 0xA0) return nbsp_byte;
  if (byte == 0xA9) return 0xB7;
  if (byte == 0xAE) return 0xD7;
  return byte;
}

unsigned char UnshiftLatin1(unsigned char byte, unsigned char nbsp_byte) {
  if (byte == nbsp_byte) return 0xA0;
  if (byte == 0xB7) return 0xA9;
  if (byte == 0xD7) return 0xAE;
  if (byte >= 0xA0 && byte <= 0xDF) return static_cast<unsigned char>(byte + 0x20);
  return byte;
}

std::string EngineToUtf8(std::string_view bytes, TextMode mode, unsigned char nbsp_byte) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  AppendEngineAsUtf8(out, bytes, mode, nbsp_byte);
  return out;
}

void AppendEngineAsUtf8(std::string& out, std::string_view bytes, TextMode mode,
                        unsigned char nbsp_byte) {
  // A byte below 0x80 is the same character in every mode, except the shifted
  // no-break space: runs of them are copied as they stand.
  const int own_nbsp = mode == TextMode::kShiftJisLatin1Shift && nbsp_byte < 0x80 ? nbsp_byte : -1;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t end = pos;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80 &&
           static_cast<unsigned char>(bytes[end]) != own_nbsp)
      ++end;
    out.append(bytes.data() + pos, end - pos);
    pos = end;
    if (pos == bytes.size()) break;
    AppendUtf8(out, EngineNextChar(bytes, pos, mode, nbsp_byte));
  }
}

std::string Utf8ToEngine(std::string_view utf8, TextMode mode, unsigned char nbsp_byte) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::string bytes = EncodeChar(NextUtf8(utf8, pos), mode, nbsp_byte);
    out += bytes.empty() ? "?" : bytes;
  }
  return out;
}

namespace {

// Characters that Japanese text written in Unicode often holds in a form CP932
// maps elsewhere (JIS and CP932 disagree on the wave dash and five others), and
// dashes and the bullet of Western text: each is read as its twin in CP932 rather
// than lost.
constexpr std::pair<char32_t, char32_t> kNearTwins[] = {
    {0x301C, 0xFF5E},  // WAVE DASH as FULLWIDTH TILDE
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE as PARALLEL TO
    {0x2212, 0xFF0D},  // MINUS SIGN as FULLWIDTH HYPHEN-MINUS
    {0x00A2, 0xFFE0},  // CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN
    {0x2014, 0x2015},  // EM DASH as HORIZONTAL BAR
    {0x2013, 0x2010},  // EN DASH as HYPHEN
    {0x2022, 0x30FB},  // BULLET as KATAKANA MIDDLE DOT
};

}  // namespace

void AppendUtf8AsEngine(std::string& out, std::string_view utf8, TextMode mode,
                        unsigned char nbsp_byte, std::string_view fallback) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t end = pos;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80)
      ++end;
    out.append(utf8.data() + pos, end - pos);
    pos = end;
    if (pos == utf8.size()) break;
    const char32_t c = NextUtf8(utf8, pos);
    std::string bytes = c == kReplacement ? std::string() : EncodeChar(c, mode, nbsp_byte);
    for (std::size_t i = 0; bytes.empty() && i < std::size(kNearTwins); ++i)
      if (kNearTwins[i].first == c) bytes = EncodeChar(kNearTwins[i].second, mode, nbsp_byte);
    out += bytes.empty() ? fallback : std::string_view(bytes);
  }
}

}  // namespace kv::platform

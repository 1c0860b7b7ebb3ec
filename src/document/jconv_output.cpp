// Shift-JIS to EUC and JIS, and the link conversion; see jconv_output.h.
#include "document/jconv_output.h"

#include <algorithm>

#include "core/preferences.h"
#include "core/str.h"
#include "document/jconv.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// A character that JIS X 0208 can write: rows 1 to 94, which Shift-JIS puts under
// the lead bytes up to 0xEF. The user-defined and vendor rows above have no place
// in EUC or JIS and stay single bytes.
bool IsJisPair(std::string_view in, std::size_t i) {
  auto lead = static_cast<unsigned char>(in[i]);
  if (!Sjis_IsLeadByte(lead) || lead > 0xEF || i + 1 >= in.size()) return false;
  return Sjis_IsTrailByte(static_cast<unsigned char>(in[i + 1]));
}

bool IsHalfWidth(unsigned char b) {
  return b >= 0xA0 && b <= 0xDF;
}

void PutPair(std::string& out, BytePair pair) {
  out.push_back(static_cast<char>(pair.first));
  out.push_back(static_cast<char>(pair.second));
}

std::string ToEuc(std::string_view in) {
  const bool hankana = Prefs().euc_hankana && !Prefs().conv_hanzen;
  std::string out;
  out.reserve(in.size() * 2);
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto b = static_cast<unsigned char>(in[i]);
    if (IsJisPair(in, i)) {
      PutPair(out, Jconv_SjisToEuc(b, static_cast<unsigned char>(in[i + 1])));
      ++i;
    } else if (IsHalfWidth(b)) {
      if (hankana) {
        out.push_back('\x8E');
        out.push_back(static_cast<char>(b));
      }
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

std::string ToJis(std::string_view in) {
  const bool jis83 = Prefs().jis83;
  const char* open = jis83 ? "\x1B$B" : "\x1B$@";
  const char* close = jis83 ? "\x1B(B" : "\x1B(J";
  std::string out;
  out.reserve(in.size() * 2 + 8);
  bool in_run = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto b = static_cast<unsigned char>(in[i]);
    if (IsJisPair(in, i)) {
      if (!in_run) out += open;
      in_run = true;
      PutPair(out, Jconv_SjisToJis(b, static_cast<unsigned char>(in[i + 1])));
      ++i;
      continue;
    }
    if (IsHalfWidth(b)) continue;
    if (in_run) out += close;
    in_run = false;
    out.push_back(static_cast<char>(b));
  }
  if (in_run) out += close;
  return out;
}

void AppendPercent(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0x0F]);
}

// A byte of the Japanese text itself: a lead byte, or half-width katakana.
bool IsJapaneseByte(unsigned char b) {
  return Sjis_IsLeadByte(b) || IsHalfWidth(b);
}

// The length of the character at `i`: a lead byte takes the next byte with it
// only when that can be a second byte, so a stray lead byte never hides a "/" or
// a "#" after it.
std::size_t CharLength(std::string_view s, std::size_t i) {
  return Sjis_IsLeadByte(s[i]) && i + 1 < s.size() &&
                 Sjis_IsTrailByte(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

}  // namespace

std::string Jconv_FromSjis(std::string_view in, JapaneseCode code) {
  switch (code) {
    case JapaneseCode::kEuc:
      return ToEuc(in);
    case JapaneseCode::kJis:
      return ToJis(in);
    default:
      return std::string(in);
  }
}

JapaneseCode Jconv_FormCode() {
  switch (Prefs().form_kanji_code) {
    case FormKanjiCode::kJis:
      return JapaneseCode::kJis;
    case FormKanjiCode::kShiftJis:
      return JapaneseCode::kShiftJis;
    case FormKanjiCode::kEuc:
      break;
  }
  return JapaneseCode::kEuc;
}

std::optional<std::string> Jconv_LinkUtf8(std::string_view url) {
  if (Str_StartsWithNoCase(url, "file:") || url.starts_with('#')) return std::string(url);
  const std::size_t end = std::min(url.find('#'), url.size());
  const std::string_view address = url.substr(0, end);
  if (std::none_of(address.begin(), address.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return std::string(url);
  const std::string utf8 = platform::EngineToUtf8(address, platform::TextModeFor(Jconv_Mode()),
                                                  static_cast<unsigned char>(Prefs().nbsp));
  if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;  // U+FFFD
  std::string out;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F)
      AppendPercent(out, b);
    else
      out.push_back(c);
  }
  out += url.substr(end);
  return out;
}

std::string Jconv_Link(std::string_view url, JapaneseCode code) {
  if (Str_StartsWithNoCase(url, "file:") || url.starts_with('#')) return std::string(url);
  std::size_t first = 0;
  while (first < url.size() && !Sjis_IsLeadByte(url[first])) {
    // The fragment names a place in a document held in Shift-JIS; it stays.
    if (url[first] == '#') return std::string(url);
    ++first;
  }
  if (first == url.size()) return std::string(url);
  std::size_t end = first;
  while (end < url.size() && url[end] != '#')
    end += CharLength(url, end);
  std::string out(url.substr(0, first));
  // The converted characters are escaped whole: their bytes (JIS ones are ASCII)
  // are no URL syntax. A single byte between them is escaped only when it cannot
  // stand in a URL, so the path, the query and existing escapes keep their meaning.
  for (std::size_t i = first; i < end;) {
    if (!IsJapaneseByte(static_cast<unsigned char>(url[i]))) {
      auto b = static_cast<unsigned char>(url[i++]);
      if (b <= 0x20 || b >= 0x7F)
        AppendPercent(out, b);
      else
        out.push_back(static_cast<char>(b));
      continue;
    }
    std::size_t run = i;
    while (i < end && IsJapaneseByte(static_cast<unsigned char>(url[i])))
      i += CharLength(url, i);
    for (char b : Jconv_FromSjis(url.substr(run, i - run), code))
      AppendPercent(out, static_cast<unsigned char>(b));
  }
  out += url.substr(end);
  return out;
}

}  // namespace kv

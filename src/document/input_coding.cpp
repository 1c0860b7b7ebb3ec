// The document's input coding: labels, the guess and the reading; see input_coding.h.
#include "document/input_coding.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Where `needle` (lower case) begins in `text` at or after `from`, in any case.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (Lower(text[i]) == needle[0] && EqualNoCase(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// --- META ---------------------------------------------------------------

struct MetaAttributes {
  std::string_view charset;
  std::string_view http_equiv;
  std::string_view content;
};

// Reads the attributes of a tag from `at` (just after its name) to its ">".
MetaAttributes ReadAttributes(std::string_view text, std::size_t at) {
  MetaAttributes m;
  while (at < text.size() && text[at] != '>') {
    if (IsSpace(text[at]) || text[at] == '/') {
      ++at;
      continue;
    }
    const std::size_t name_start = at;
    while (at < text.size() && !IsSpace(text[at]) && text[at] != '=' && text[at] != '>' &&
           text[at] != '/')
      ++at;
    const std::string_view name = text.substr(name_start, at - name_start);
    while (at < text.size() && IsSpace(text[at]))
      ++at;
    std::string_view value;
    if (at < text.size() && text[at] == '=') {
      ++at;
      while (at < text.size() && IsSpace(text[at]))
        ++at;
      if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const char quote = text[at++];
        const std::size_t end = std::min(text.find(quote, at), text.size());
        value = text.substr(at, end - at);
        at = end + 1;
      } else {
        const std::size_t value_start = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '>')
          ++at;
        value = text.substr(value_start, at - value_start);
      }
    }
    if (EqualNoCase(name, "charset")) m.charset = value;
    if (EqualNoCase(name, "http-equiv")) m.http_equiv = value;
    if (EqualNoCase(name, "content")) m.content = value;
  }
  return m;
}

// The label after "charset=" in a Content-Type value.
std::string_view CharsetParameter(std::string_view content) {
  const std::size_t at = FindNoCase(content, "charset");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 7;
  while (i < content.size() && IsSpace(content[i]))
    ++i;
  if (i >= content.size() || content[i] != '=') return {};
  ++i;
  while (i < content.size() && IsSpace(content[i]))
    ++i;
  const std::size_t end = content.find_first_of("; \t", i);
  return content.substr(i, end == std::string_view::npos ? end : end - i);
}

// --- the guess ------------------------------------------------------------

// A reading of the window: characters typical of its code score high, rare ones
// nothing, and a byte sequence the code does not allow costs more than any
// character earns. Kana score most (most Japanese text is kana), then punctuation
// and full-width letters, then the common kanji. Half-width katakana earn the
// least: few pages use them, and a run of their bytes in one code is as valid a
// run of kanji in the other (Shift-JIS ｶﾀ is EUC 鏡; EUC's SS2 pairs are
// Shift-JIS 自, 社, 実), so two of them must not outweigh the one kanji their
// bytes make.
constexpr int kKana = 12;
constexpr int kSymbol = 8;
constexpr int kCommonKanji = 4;
constexpr int kHalfWidthKana = 1;
constexpr int kError = -24;

bool In(unsigned b, unsigned low, unsigned high) {
  return b >= low && b <= high;
}

int ScoreShiftJis(std::string_view w, bool at_end) {
  int score = 0;
  for (std::size_t i = 0; i < w.size();) {
    const auto c = static_cast<unsigned char>(w[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (In(c, 0xA1, 0xDF)) {
      score += kHalfWidthKana;
      ++i;
      continue;
    }
    if (!Sjis_IsLeadByte(c)) {
      score += kError;
      ++i;
      continue;
    }
    if (i + 1 == w.size()) {
      if (at_end) score += kError;
      break;
    }
    const auto t = static_cast<unsigned char>(w[i + 1]);
    if (!Sjis_IsTrailByte(t)) {
      score += kError;
      ++i;
      continue;
    }
    const unsigned pair = c << 8 | t;
    if (In(pair, 0x829F, 0x82F1) || In(pair, 0x8340, 0x8396))
      score += kKana;
    else if (In(pair, 0x8140, 0x81AC) || In(pair, 0x824F, 0x829A))
      score += kSymbol;
    else if (In(pair, 0x889F, 0x9872))
      score += kCommonKanji;
    i += 2;
  }
  return score;
}

int ScoreEuc(std::string_view w, bool at_end) {
  int score = 0;
  for (std::size_t i = 0; i < w.size();) {
    const auto c = static_cast<unsigned char>(w[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = c == 0x8F ? 3 : 2;
    if (c != 0x8E && c != 0x8F && !In(c, 0xA1, 0xFE)) {
      score += kError;
      ++i;
      continue;
    }
    if (i + length > w.size()) {
      if (at_end) score += kError;
      break;
    }
    const auto t = static_cast<unsigned char>(w[i + 1]);
    const bool ok = c == 0x8E
                        ? In(t, 0xA1, 0xDF)
                        : In(t, 0xA1, 0xFE) &&
                              (c != 0x8F || In(static_cast<unsigned char>(w[i + 2]), 0xA1, 0xFE));
    if (!ok) {
      score += kError;
      ++i;
      continue;
    }
    if (c == 0x8E)
      score += kHalfWidthKana;
    else if (c == 0xA4 || c == 0xA5)
      score += kKana;
    else if (c == 0xA1 || c == 0xA3)
      score += kSymbol;
    else if (In(c, 0xB0, 0xCF))
      score += kCommonKanji;
    i += length;
  }
  return score;
}

// UTF-8 is scored with the same weights, any character beyond kana as a symbol:
// a sequence that happens to be valid UTF-8 is rare in the other codes.
int ScoreUtf8(std::string_view w, bool at_end) {
  int score = 0;
  for (std::size_t i = 0; i < w.size();) {
    const auto c = static_cast<unsigned char>(w[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = In(c, 0xC2, 0xDF)   ? 2
                               : In(c, 0xE0, 0xEF) ? 3
                               : In(c, 0xF0, 0xF4) ? 4
                                                   : 0;
    if (length == 0) {
      score += kError;
      ++i;
      continue;
    }
    if (i + length > w.size()) {
      bool continuing = true;
      for (std::size_t k = i + 1; k < w.size(); ++k)
        continuing = continuing && (static_cast<unsigned char>(w[k]) & 0xC0) == 0x80;
      if (at_end || !continuing) score += kError;
      break;
    }
    char32_t code = c & (0x7F >> length);
    bool ok = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto t = static_cast<unsigned char>(w[i + k]);
      ok = ok && (t & 0xC0) == 0x80;
      code = code << 6 | (t & 0x3F);
    }
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || code < kSmallest[length] || code > 0x10FFFF || In(code, 0xD800, 0xDFFF)) {
      score += kError;
      ++i;
      continue;
    }
    score += In(code, 0x3040, 0x30FF) ? kKana : kSymbol;
    i += length;
  }
  return score;
}

// --- reading ---------------------------------------------------------------

platform::TextMode ModeOf(const InputDecoder& d) {
  return platform::TextModeFor(d.jconv.mode);
}

void Decide(InputDecoder& d, InputDecoder::Coding coding, JapaneseCode code, std::size_t at,
            std::size_t* from) {
  d.coding = coding;
  d.jconv.hold_high = false;
  if (code != JapaneseCode::kNone && d.jconv.detected == JapaneseCode::kNone) {
    d.jconv.detected = code;
    if (from) *from = at;
  }
}

// The coding a label names, in the conversion mode.
void DecideLabel(InputDecoder& d, Charset charset, std::size_t at, std::size_t* from) {
  const int mode = d.jconv.mode;
  using Coding = InputDecoder::Coding;
  switch (charset) {
    case Charset::kUtf8:
      Decide(d, Coding::kUtf8, JapaneseCode::kUtf8, at, from);
      break;
    case Charset::kLatin1:
      Decide(d, Coding::kBytes, JapaneseCode::kNone, at, from);
      break;
    case Charset::kShiftJis:
    case Charset::kJis:
    case Charset::kEuc:
      if (mode == 0) {
        Decide(d, Coding::kBytes, JapaneseCode::kNone, at, from);
      } else if (charset == Charset::kEuc && mode == 1) {
        Decide(d, Coding::kJapanese, JapaneseCode::kNone, at, from);  // EUC is not read in mode 1
      } else {
        Decide(d, Coding::kJapanese,
               charset == Charset::kShiftJis ? JapaneseCode::kShiftJis
               : charset == Charset::kJis    ? JapaneseCode::kJis
                                             : JapaneseCode::kEuc,
               at, from);
      }
      break;
    case Charset::kUnknown:
      break;
  }
}

// At the first byte above 0x7F of an unlabelled document: a META charset among the
// first bytes, else the guess on the window of bytes from it.
void DecideGuess(InputDecoder& d, std::string_view window, bool end, std::size_t at,
                 std::size_t* from) {
  if (d.html) {
    DecideLabel(d, Charset_FromMeta(d.head), at, from);
    if (d.coding != InputDecoder::Coding::kUndecided) return;
  }
  // The window is what was gathered: at least kGuessWindow bytes, or the whole
  // document; only its first kGuessWindow are read.
  const JapaneseCode guess = Charset_Guess(window.substr(0, kGuessWindow), d.jconv.mode,
                                           end && window.size() <= kGuessWindow);
  using Coding = InputDecoder::Coding;
  if (guess == JapaneseCode::kUtf8)
    Decide(d, Coding::kUtf8, guess, at, from);
  else
    Decide(d, Coding::kJapanese, guess, at, from);  // none: the converter's own first-pair rule
}

// How many bytes at the end of `bytes` begin a UTF-8 character that the next run
// finishes.
std::size_t CutCharacter(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;
    const std::size_t length = In(c, 0xC2, 0xDF)   ? 2
                               : In(c, 0xE0, 0xEF) ? 3
                               : In(c, 0xF0, 0xF4) ? 4
                                                   : 0;
    return length > back ? back : 0;
  }
  return 0;
}

void ReadUtf8(std::string& out, std::string_view bytes, InputDecoder& d, bool end) {
  const platform::TextMode mode = ModeOf(d);
  const auto nbsp = static_cast<unsigned char>(Prefs().nbsp);
  const std::string_view fallback = InputCoding_Fallback(d.jconv.mode);
  if (!d.utf8_tail.empty()) {
    // The character cut by the last run: its continuation bytes come first.
    const auto lead = static_cast<unsigned char>(d.utf8_tail[0]);
    const std::size_t length = In(lead, 0xE0, 0xEF) ? 3 : In(lead, 0xF0, 0xF4) ? 4 : 2;
    while (d.utf8_tail.size() < length && !bytes.empty() &&
           (static_cast<unsigned char>(bytes[0]) & 0xC0) == 0x80) {
      d.utf8_tail.push_back(bytes[0]);
      bytes.remove_prefix(1);
    }
    if (d.utf8_tail.size() < length && bytes.empty() && !end) return;
    platform::AppendUtf8AsEngine(out, d.utf8_tail, mode, nbsp, fallback);
    d.utf8_tail.clear();
  }
  const std::size_t cut = end ? 0 : CutCharacter(bytes);
  platform::AppendUtf8AsEngine(out, bytes.substr(0, bytes.size() - cut), mode, nbsp, fallback);
  d.utf8_tail.assign(bytes.substr(bytes.size() - cut));
}

// Reads `bytes` in the coding decided, deciding on the way when it is not.
void Read(std::string& out, std::string_view bytes, InputDecoder& d, std::size_t* from, bool end) {
  using Coding = InputDecoder::Coding;
  std::string window;  // owns the bytes of a guess taken within this call
  while (!bytes.empty()) {
    if (d.coding == Coding::kUndecided && d.jconv.detected != JapaneseCode::kNone)
      Decide(d, Coding::kJapanese, JapaneseCode::kNone, out.size(), from);
    switch (d.coding) {
      case Coding::kBytes:
        out.append(bytes);
        return;
      case Coding::kUtf8:
        ReadUtf8(out, bytes, d, end);
        return;
      case Coding::kJapanese: {
        const JapaneseCode before = d.jconv.detected;
        std::size_t detected_at = 0;
        const std::size_t used = Jconv_Run(out, bytes, d.jconv, &detected_at);
        if (before == JapaneseCode::kNone && d.jconv.detected != before && from)
          *from = detected_at;
        bytes.remove_prefix(used);
        break;
      }
      case Coding::kUndecided: {
        // Up to the first byte above 0x7F that could begin a character: there the
        // guess begins, on the window of bytes from it.
        std::size_t used = 0;
        if (d.jconv.mode == 0) {
          while (used < bytes.size() && static_cast<unsigned char>(bytes[used]) < 0x80)
            ++used;
          out.append(bytes.substr(0, used));
        } else {
          const JapaneseCode before = d.jconv.detected;
          std::size_t detected_at = 0;
          used = Jconv_Run(out, bytes, d.jconv, &detected_at);
          if (before == JapaneseCode::kNone && d.jconv.detected != before && from)
            *from = detected_at;
        }
        bytes.remove_prefix(used);
        if (bytes.empty() || d.jconv.detected != JapaneseCode::kNone) break;
        if (static_cast<unsigned char>(bytes[0]) < 0x80 || d.jconv.state != CvState::CV_ASCII) {
          // Inside an escape sequence: the converter decides as it always did.
          Decide(d, Coding::kJapanese, JapaneseCode::kNone, out.size(), from);
          break;
        }
        d.held.assign(bytes);
        if (d.held.size() < kGuessWindow && !end) return;
        window.swap(d.held);
        d.held.clear();
        DecideGuess(d, window, end, out.size(), from);
        bytes = window;
        break;
      }
    }
  }
}

}  // namespace

Charset Charset_FromLabel(std::string_view label) {
  while (!label.empty() &&
         (IsSpace(label.front()) || label.front() == '"' || label.front() == '\''))
    label.remove_prefix(1);
  while (!label.empty() && (IsSpace(label.back()) || label.back() == '"' || label.back() == '\''))
    label.remove_suffix(1);
  struct Name {
    std::string_view label;
    Charset charset;
  };
  static constexpr Name kNames[] = {
      {"utf-8", Charset::kUtf8},
      {"utf8", Charset::kUtf8},
      {"unicode-1-1-utf-8", Charset::kUtf8},
      {"iso-8859-1", Charset::kLatin1},
      {"iso8859-1", Charset::kLatin1},
      {"iso_8859-1", Charset::kLatin1},
      {"latin1", Charset::kLatin1},
      {"l1", Charset::kLatin1},
      {"us-ascii", Charset::kLatin1},
      {"ascii", Charset::kLatin1},
      {"windows-1252", Charset::kLatin1},
      {"cp1252", Charset::kLatin1},
      {"shift_jis", Charset::kShiftJis},
      {"shift-jis", Charset::kShiftJis},
      {"sjis", Charset::kShiftJis},
      {"x-sjis", Charset::kShiftJis},
      {"ms_kanji", Charset::kShiftJis},
      {"csshiftjis", Charset::kShiftJis},
      {"windows-31j", Charset::kShiftJis},
      {"cp932", Charset::kShiftJis},
      {"euc-jp", Charset::kEuc},
      {"x-euc-jp", Charset::kEuc},
      {"eucjp", Charset::kEuc},
      {"cseucpkdfmtjapanese", Charset::kEuc},
      {"iso-2022-jp", Charset::kJis},
      {"csiso2022jp", Charset::kJis},
  };
  for (const Name& name : kNames)
    if (EqualNoCase(label, name.label)) return name.charset;
  return Charset::kUnknown;
}

Charset Charset_FromMeta(std::string_view head) {
  for (std::size_t at = FindNoCase(head, "<meta"); at != std::string_view::npos;
       at = FindNoCase(head, "<meta", at + 5)) {
    const std::size_t after = at + 5;
    if (after < head.size() && !IsSpace(head[after]) && head[after] != '/') continue;
    const MetaAttributes m = ReadAttributes(head, after);
    Charset charset = Charset_FromLabel(m.charset);
    if (charset == Charset::kUnknown && EqualNoCase(m.http_equiv, "content-type"))
      charset = Charset_FromLabel(CharsetParameter(m.content));
    if (charset != Charset::kUnknown) return charset;
  }
  return Charset::kUnknown;
}

JapaneseCode Charset_Guess(std::string_view window, int mode, bool at_end) {
  struct Reading {
    JapaneseCode code;
    int score;
  };
  std::array<Reading, 3> readings = {{{JapaneseCode::kUtf8, ScoreUtf8(window, at_end)},
                                      {JapaneseCode::kShiftJis, INT_MIN},
                                      {JapaneseCode::kEuc, INT_MIN}}};
  if (mode != 0) readings[1].score = ScoreShiftJis(window, at_end);
  if (mode == 2) readings[2].score = ScoreEuc(window, at_end);
  // The best reading wins when it scores above nothing; of UTF-8 and a Japanese
  // code that score alike UTF-8 wins (its sequences are seldom valid by chance),
  // and when Shift-JIS and EUC score alike nothing is decided.
  const Reading& utf8 = readings[0];
  const Reading& best_japanese = readings[1].score >= readings[2].score ? readings[1] : readings[2];
  const Reading& other_japanese = &best_japanese == &readings[1] ? readings[2] : readings[1];
  if (utf8.score > 0 && utf8.score >= best_japanese.score) return JapaneseCode::kUtf8;
  if (best_japanese.score > 0 && best_japanese.score > other_japanese.score &&
      best_japanese.score > utf8.score)
    return best_japanese.code;
  return JapaneseCode::kNone;
}

std::string_view InputCoding_Fallback(int mode) {
  return mode == 0 ? kUtf8FallbackWestern : kUtf8FallbackJapanese;
}

void InputDecoder_Init(InputDecoder& decoder, std::string_view label, bool html) {
  decoder = InputDecoder{};
  Jconv_Init(decoder.jconv);
  decoder.jconv.hold_high = true;
  decoder.label = Charset_FromLabel(label);
  decoder.html = html;
}

void InputDecoder_Run(std::string& out, std::string_view in, InputDecoder& d,
                      std::size_t* detected_from, bool end) {
  std::string taken;
  std::string_view bytes = in;
  if (!d.started) {
    // A byte-order mark counts before any label; the label before anything else.
    d.held.append(in);
    if (kBom.starts_with(d.held.substr(0, kBom.size())) && d.held.size() < kBom.size() && !end)
      return;
    d.started = true;
    taken.swap(d.held);
    bytes = taken;
    if (bytes.starts_with(kBom)) {
      bytes.remove_prefix(kBom.size());
      DecideLabel(d, Charset::kUtf8, out.size(), detected_from);
    } else {
      DecideLabel(d, d.label, out.size(), detected_from);
    }
  }
  if (d.coding == InputDecoder::Coding::kUndecided && d.html && d.head.size() < kPrescanBytes)
    d.head.append(bytes.substr(0, kPrescanBytes - d.head.size()));
  if (!d.held.empty()) {
    // The window of a guess is being gathered.
    d.held.append(bytes);
    if (d.held.size() < kGuessWindow && !end) return;
    taken.swap(d.held);
    d.held.clear();
    DecideGuess(d, taken, end, out.size(), detected_from);
    bytes = taken;
  }
  Read(out, bytes, d, detected_from, end);
  if (!end) return;
  if (d.coding == InputDecoder::Coding::kUtf8) {
    ReadUtf8(out, {}, d, true);
  } else if (d.coding != InputDecoder::Coding::kBytes) {
    // What the converter still holds (a Latin-1 letter at the very end, say) is
    // text too.
    out += Jconv_Flush(d.jconv);
  }
}

}  // namespace kv

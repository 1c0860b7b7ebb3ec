// The byte-at-a-time Japanese converter; see jconv.h.
#include "document/jconv.h"

#include <initializer_list>

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

constexpr unsigned char kEsc = 0x1B;
// EUC's single shift 2: the half-width katakana byte follows.
constexpr unsigned char kSs2 = 0x8E;

bool IsHalfWidthKana(unsigned char b) {
  return b >= 0xA1 && b <= 0xDF;
}

bool IsJisByte(unsigned char b) {
  return b >= 0x21 && b <= 0x7E;
}

bool IsEucByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xFE;
}

void Detect(JconvState& state, JapaneseCode code) {
  if (state.detected == JapaneseCode::kNone) state.detected = code;
}

int Write(JconvBytes& out, std::initializer_list<unsigned char> bytes) {
  int n = 0;
  for (unsigned char b : bytes)
    out[n++] = static_cast<char>(b);
  return n;
}

int WritePair(JconvBytes& out, int at, BytePair pair) {
  out[at] = static_cast<char>(pair.first);
  out[at + 1] = static_cast<char>(pair.second);
  return at + 2;
}

// The single-byte state: starts escapes and pairs, passes everything else.
int AsciiByte(JconvBytes& out, int at, unsigned char c, JconvState& state, int mode) {
  if (c == kEsc) {
    state.state = CvState::CV_ESC;
    return at;
  }
  if (c == kSs2 && state.detected == JapaneseCode::kEuc) {
    state.state = CvState::CV_EUC_KANA;
    return at;
  }
  if (mode == 2 && state.detected != JapaneseCode::kShiftJis && c > 0xA0 && c < 0xFF) {
    state.first = c;
    state.state = CvState::CV_EUC2;
    return at;
  }
  if ((c > 0x80 && c < 0xA0) || (c >= 0xE0 && c <= 0xFC)) {
    state.first = c;
    state.state = CvState::CV_SJIS2;
    return at;
  }
  out[at] = static_cast<char>(c);
  return at + 1;
}

}  // namespace

int Jconv_Mode() {
  int mode = Prefs().code_conversion;
  return mode == 0 || mode == 1 ? mode : 2;
}

void Jconv_Init(JconvState& state) {
  Jconv_Init(state, Jconv_Mode());
}

void Jconv_Init(JconvState& state, int mode) {
  state = JconvState{};
  state.mode = static_cast<std::uint8_t>(mode == 0 || mode == 1 ? mode : 2);
}

void Jconv_Reset(JconvState& state) {
  state.state = CvState::CV_ASCII;
  state.has_first = false;
}

int Jconv_Byte(JconvBytes& out, char byte, JconvState& state) {
  const auto c = static_cast<unsigned char>(byte);
  const int mode = state.mode;
  if (mode == 0) return Write(out, {c});
  switch (state.state) {
    case CvState::CV_ASCII:
      return AsciiByte(out, 0, c, state, mode);
    case CvState::CV_EUC2:
      state.state = CvState::CV_ASCII;
      if (!IsEucByte(c)) {
        // Not an EUC pair (a Latin-1 letter before "<", say): the first byte goes
        // out alone and this byte is read afresh, so markup after it survives.
        out[0] = static_cast<char>(state.first);
        return AsciiByte(out, 1, c, state, mode);
      }
      Detect(state, JapaneseCode::kEuc);
      return WritePair(out, 0, Jconv_EucToSjis(state.first, c));
    case CvState::CV_SJIS2:
      Detect(state, JapaneseCode::kShiftJis);
      state.state = CvState::CV_ASCII;
      return Write(out, {state.first, c});
    case CvState::CV_ESC:
      if (c == '$') {
        state.state = CvState::CV_ESC_DOLLAR;
        return 0;
      }
      if (c == '(') {
        state.state = CvState::CV_ESC_PAREN;
        return 0;
      }
      state.state = CvState::CV_ASCII;
      return Write(out, {kEsc, c});
    case CvState::CV_ESC_DOLLAR:
      if (c == '@' || c == 'B') {
        state.has_first = false;
        state.state = CvState::CV_KANJI;
        return 0;
      }
      state.state = CvState::CV_ASCII;
      return Write(out, {kEsc, '$', c});
    case CvState::CV_ESC_PAREN:
      state.state = CvState::CV_ASCII;
      if (c == 'J' || c == 'B') return 0;
      if (c == 'I') {
        state.state = CvState::CV_KANA;
        return 0;
      }
      return Write(out, {kEsc, '(', c});
    case CvState::CV_KANA:
      // JIS X 0201 katakana: 0x21-0x5F are the half-width letters 0xA1-0xDF of
      // Shift-JIS; anything else (a line end) passes.
      if (c == kEsc) {
        state.state = CvState::CV_ESC;
        return 0;
      }
      if (c < 0x21 || c > 0x5F) return Write(out, {c});
      Detect(state, JapaneseCode::kJis);
      return Write(out, {static_cast<unsigned char>(c + 0x80)});
    case CvState::CV_EUC_KANA:
      state.state = CvState::CV_ASCII;
      if (IsHalfWidthKana(c)) return Write(out, {c});
      // No katakana after SS2: it goes out alone and this byte is read afresh.
      out[0] = static_cast<char>(kSs2);
      return AsciiByte(out, 1, c, state, mode);
    case CvState::CV_KANJI: {
      int n = 0;
      if (c == kEsc) {
        // A first byte left without its partner is kept rather than lost.
        if (state.has_first) n = Write(out, {state.first});
        state.has_first = false;
        state.state = CvState::CV_ESC;
        return n;
      }
      if (!state.has_first) {
        // A byte that cannot begin a JIS pair (a line end in text that never
        // left kanji mode) passes alone instead of pairing into a made-up byte.
        if (!IsJisByte(c)) return Write(out, {c});
        state.first = c;
        state.has_first = true;
        return 0;
      }
      state.has_first = false;
      if (!IsJisByte(c)) return Write(out, {state.first, c});
      Detect(state, JapaneseCode::kJis);
      return WritePair(out, 0, Jconv_JisToSjis(state.first, c));
    }
  }
  return 0;
}

void Jconv_Buffer(std::string& out, std::string_view in, JconvState& state) {
  JconvBytes bytes;
  for (char c : in) {
    int n = Jconv_Byte(bytes, c, state);
    out.append(bytes.data(), static_cast<std::size_t>(n));
  }
}

std::size_t Jconv_Run(std::string& out, std::string_view in, JconvState& state,
                      std::size_t* detected_from) {
  if (state.mode == 0) {
    out.append(in);
    return in.size();
  }
  const bool undetected = state.detected == JapaneseCode::kNone;
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    if (state.state == CvState::CV_ASCII) {
      // Only an escape or a byte with the high bit set can begin anything but
      // itself; the bytes before the next one pass as they are. Once the text is
      // known to be Shift-JIS (or EUC is not looked for), its pairs pass as they
      // are too.
      const bool sjis = state.detected == JapaneseCode::kShiftJis ||
                        (state.mode == 1 && state.detected != JapaneseCode::kNone);
      std::size_t j = i;
      while (j < n && in[j] != kEsc) {
        const auto c = static_cast<unsigned char>(in[j]);
        if (c < 0x80) {
          ++j;
        } else if (!sjis) {
          break;
        } else if (Sjis_IsLeadByte(c) && c != 0x80) {
          if (j + 1 == n) break;  // its partner is in the next run
          j += 2;
        } else {
          ++j;
        }
      }
      out.append(in.data() + i, j - i);
      i = j;
      if (i == n) break;
      if (state.hold_high && state.detected == JapaneseCode::kNone &&
          static_cast<unsigned char>(in[i]) >= 0x80)
        return i;
    }
    JconvBytes bytes;
    const int k = Jconv_Byte(bytes, in[i++], state);
    if (undetected && state.detected != JapaneseCode::kNone) {
      if (detected_from) *detected_from = out.size();
      out.append(bytes.data(), static_cast<std::size_t>(k));
      break;
    }
    out.append(bytes.data(), static_cast<std::size_t>(k));
  }
  return i;
}

std::string Jconv_Flush(JconvState& state) {
  std::string held;
  switch (state.state) {
    case CvState::CV_EUC2:
    case CvState::CV_SJIS2:
      held.push_back(static_cast<char>(state.first));
      break;
    case CvState::CV_EUC_KANA:
      held.push_back(static_cast<char>(kSs2));
      break;
    case CvState::CV_ESC:
      held = "\x1B";
      break;
    case CvState::CV_ESC_DOLLAR:
      held = "\x1B$";
      break;
    case CvState::CV_ESC_PAREN:
      held = "\x1B(";
      break;
    case CvState::CV_KANJI:
      if (state.has_first) held.push_back(static_cast<char>(state.first));
      break;
    case CvState::CV_ASCII:
    case CvState::CV_KANA:
      break;
  }
  Jconv_Reset(state);
  return held;
}

unsigned char Jconv_ShiftLatin1(unsigned char byte) {
  if (Jconv_Mode() != 2) return byte;
  return platform::ShiftLatin1(byte, static_cast<unsigned char>(Prefs().nbsp));
}

std::string Jconv_ShiftReference(unsigned char byte) {
  if (Jconv_Mode() != 2) return std::string(1, static_cast<char>(byte));
  // The character the byte stands for in Latin-1 (windows-1252 below 0xA0), in
  // the engine text of the automatic mode, whose writer applies the shift where
  // it reads back unchanged.
  const auto nbsp = static_cast<unsigned char>(Prefs().nbsp);
  const std::string character =
      platform::EngineToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1),
                             platform::TextMode::kWestern, nbsp);
  return platform::Utf8ToEngine(character, platform::TextMode::kShiftJisLatin1Shift, nbsp);
}

}  // namespace kv

// Fuzz target: arbitrary bytes through the Japanese converter and the SGML lexer
// together, under settings taken from the first two bytes. The parse must not
// depend on where the input is cut into blocks, no attribute value may leak into
// a later tag, and the converter's output must survive the output conversions,
// the line-break rule and the trip to Unicode and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/preferences.h"
#include "document/jconv.h"
#include "document/jconv_output.h"
#include "document/line_break.h"
#include "document/recording_target.h"
#include "document/sgml_lexer.h"
#include "platform/text_codec.h"

namespace {

// The events and source of a parse fed in two blocks cut at `cut`; a value that
// leaked into a later tag stops the run.
std::string Parse(std::string_view input, std::size_t cut) {
  kv::test::RecordingTarget target;
  kv::SgmlParserPtr parser = kv::SGML_Create(nullptr, kv::TagTable_Html(), &target, 0);
  if (!parser) std::abort();
  kv::SGML_PutBlock(*parser, input.substr(0, cut));
  kv::SGML_PutBlock(*parser, input.substr(cut));
  kv::SGML_Finish(std::move(parser));
  if (target.leaks != 0) std::abort();
  return target.Events() + "\n" + target.source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  kv::Preferences& prefs = kv::Prefs();
  const std::uint8_t flags = data[0];
  prefs.code_conversion = flags % 3;
  prefs.tag_attribute = flags & 0x04;
  prefs.jis83 = flags & 0x08;
  prefs.euc_hankana = flags & 0x10;
  prefs.conv_hanzen = flags & 0x20;
  prefs.nbsp = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string whole = Parse(input, input.size());
  const std::size_t cut = input.empty() ? 0 : flags % (input.size() + 1);
  if (Parse(input, cut) != whole) std::abort();

  kv::JconvState state;
  kv::Jconv_Init(state);
  std::string text;
  kv::Jconv_Buffer(text, input, state);
  text += kv::Jconv_Flush(state);
  kv::Jconv_FromSjis(text, kv::JapaneseCode::kEuc);
  kv::Jconv_FromSjis(text, kv::JapaneseCode::kJis);
  kv::Jconv_Link(text, state.detected);
  if (kv::Jconv_BreakAfter(text).size() != text.size()) std::abort();

  // Shown and written back, the text reads the same, but for the characters
  // shown as U+FFFD, which come back as "?" (shown as the no-break space when the
  // nbsp setting is that byte); with conversion off, byte for byte.
  const auto mode = kv::platform::TextModeFor(prefs.code_conversion);
  const auto nbsp = static_cast<unsigned char>(prefs.nbsp);
  const std::string shown = kv::platform::EngineToUtf8(text, mode, nbsp);
  const std::string written = kv::platform::Utf8ToEngine(shown, mode, nbsp);
  if (mode == kv::platform::TextMode::kWestern && written != text) std::abort();
  const std::string question = kv::platform::EngineToUtf8("?", mode, nbsp);
  std::string expected;
  for (std::string_view rest = shown; !rest.empty();) {
    if (rest.starts_with("\uFFFD")) {
      expected += question;
      rest.remove_prefix(3);
    } else {
      expected += rest.front();
      rest.remove_prefix(1);
    }
  }
  if (kv::platform::EngineToUtf8(written, mode, nbsp) != expected) std::abort();
  return 0;
}

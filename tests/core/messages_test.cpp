// The message table and its formatter.
#include "core/messages.h"

#include <gtest/gtest.h>

#include "core/message_format.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

// "{n}" picks argument n by position, and inserted text is never scanned again, so "{2}" inside an
// argument stays literal. A missing argument gives nothing. ":x" prints lowercase hex and ":08x"
// pads it to 8 digits; -1 prints as ffffffff. Text printed as hex gives nothing. "{{" gives a
// literal brace, an unclosed brace is copied as is, and NUL bytes pass through.
TEST(MessageFormatTest, ArgumentsAreNeverFormats) {
  // Arguments are views: the bytes must outlive the table.
  const std::string bytes("\x82\xA0\x00z", 4);
  struct Case {
    const char* name;
    std::string format;
    std::vector<MessageArg> args;
    std::string want;
  } cases[] = {
      {"printf directives in an argument", "'{1}' failed", {"%s%n%x"}, "'%s%n%x' failed"},
      {"placeholders in an argument", "{1}{2}", {"{2}", "b"}, "{2}b"},
      {"missing argument", "[{1}][{2}]", {"a"}, "[a][]"},
      {"positions swapped", "{2} then {1}", {"one", "two"}, "two then one"},
      {"number", "size {1}", {12}, "size 12"},
      {"hex", "0x{1:x}", {255}, "0xff"},
      {"padded hex", "0x{1:08x}", {0x1234}, "0x00001234"},
      {"negative code as a word", "0x{1:08x}", {-1}, "0xffffffff"},
      {"hex of text is empty", "<{1:x}>", {"a"}, "<>"},
      {"literal brace", "{{1}", {"a"}, "{1}"},
      {"unclosed brace", "a{1", {"x"}, "a{1"},
      {"bytes pass through", "{1}", {bytes}, bytes},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Message_Format(c.format, c.args), c.want) << c.name;
  }
}

// The flag picks the Japanese text. Pair 39 uses both arguments in order. kMsgText, pair 54 and
// entry 99 all give "{1}{2}", which prints the arguments alone.
TEST(MessagesTest, PairsInBothLanguages) {
  EXPECT_EQ(Message_Format(Messages_Pair(kMsgNoAddress, false), {"h"}),
            "The program could not find an address for the system 'h'.");
  EXPECT_EQ(Message_Format(Messages_Pair(kMsgNoAddress, true), {"h"}),
            platform::Sjis("'h' が見つかりません."));
  EXPECT_EQ(Message_Format(Messages_Pair(39, false), {"host", "guest"}),
            "This link requires a telnet program.  To follow this link, run your telnet "
            "program, connect to 'host' and log in as 'guest'.");
  EXPECT_EQ(Messages_Pair(kMsgText, false), "{1}{2}");
  EXPECT_EQ(Messages_Entry(99), "{1}{2}");
  EXPECT_EQ(Messages_Pair(54, false), "{1}{2}") << "unknown pairs show their arguments";
  EXPECT_EQ(Messages_OutOfMemoryOperation(OutOfMemoryOperation::kLoadImage, true),
            platform::Sjis("イメージをロード"));
}

// Even entry indices hold Japanese text and the next odd index holds its English partner. Each
// placeholder must appear in both texts of a pair or in neither.
TEST(MessagesTest, EveryJapaneseTextConvertsWithoutLoss) {
  // iconv is the oracle: the Shift-JIS text must read back as exactly what the
  // program wrote in UTF-8, and every placeholder must survive.
  for (int index = 0; index < 2 * kMessagePairCount; index += 2) {
    auto back = platform::Cp932ToUtf8(Messages_Entry(index));
    ASSERT_TRUE(back.has_value()) << "entry " << index;
    EXPECT_EQ(*back, Messages_EntrySource(index)) << "entry " << index;
    std::string_view english = Messages_EntrySource(index + 1);
    for (std::string_view placeholder : {"{1}", "{2}"}) {
      EXPECT_EQ(english.find(placeholder) != std::string_view::npos,
                back->find(placeholder) != std::string::npos)
          << "pair " << index / 2 << " " << placeholder;
    }
  }
  // The Japanese text of each system id is stored at that id plus kSysJapaneseOffset.
  for (int id = kSysFeatureNotImplementedCommand; id <= kSysCannotExecuteMacro; ++id) {
    auto japanese = Messages_System(id + kSysJapaneseOffset);
    ASSERT_TRUE(japanese.has_value()) << id;
    EXPECT_TRUE(platform::Cp932ToUtf8(*japanese).has_value()) << id;
  }
}

TEST(MessagesTest, TheFontMessageTakesItsArgumentsInOneOrderInBothLanguages) {
  // Callers always give the font name and then the size; the Japanese text puts the
  // size first.
  EXPECT_EQ(Message_Format(*Messages_System(kSysCannotCreateFont), {"Mincho", 9}),
            "Cannot create font Mincho at size 9.");
  // The Japanese text places "{2}" before "{1}", so the same arguments put the size first.
  EXPECT_EQ(
      Message_Format(*Messages_System(kSysCannotCreateFont + kSysJapaneseOffset), {"Mincho", 9}),
      platform::Sjis("9ポイントのMinchoフォントを作成できません."));
  // The bitmap sizes print in hex: 16 as 0x10 and 255 as 0xff.
  EXPECT_EQ(Message_Format(*Messages_System(kSysCannotCreateBitmap), {16, 255}),
            "Cannot create bitmap of size [x 0x10][y 0xff].");
  // Ids with no text give nullopt rather than a placeholder string.
  EXPECT_EQ(Messages_System(65301), std::nullopt);
  EXPECT_EQ(Messages_System(65279), std::nullopt);
  EXPECT_EQ(Messages_SystemId(kSysCannotCreateWindow, true), 65317);
}

}  // namespace
}  // namespace kv

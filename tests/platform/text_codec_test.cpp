// CP932 <-> UTF-8 through iconv.
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

TEST(TextCodecTest, ConvertsBothWaysAndRefusesWhatCannotBeWritten) {
  EXPECT_EQ(Utf8ToCp932("aあ漢ｱ"), std::optional<std::string>("a\x82\xA0\x8A\xBF\xB1"));
  EXPECT_EQ(Cp932ToUtf8("a\x82\xA0\x8A\xBF\xB1"), std::optional<std::string>("aあ漢ｱ"));
  EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98\x80"), std::nullopt);  // an emoji has no CP932 code
  EXPECT_EQ(Cp932ToUtf8("\x82"), std::nullopt);              // a lone lead byte
  EXPECT_EQ(Sjis("タイトルなし"), *Utf8ToCp932("タイトルなし"));
}

}  // namespace
}  // namespace kv::platform

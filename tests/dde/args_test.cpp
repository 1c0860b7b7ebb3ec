// The arguments of automation items, the quoting of strings and number replies.
#include "dde/args.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each row reads an item with a pattern of 's' (string) and 'n' (number) and
// writes what each read gave: the string in <>, the number, or "fail".
struct Row {
  // Streamed after a failed expectation, so the failing row can be told apart.
  const char* name;
  std::string_view item;
  const char* pattern;
  const char* want;
};

// One read per pattern character, each call moving on to the next argument; a failed read prints
// "fail", so R"("a")" read as "sn" gives "<a> fail".
std::string Read(std::string_view item, std::string_view pattern) {
  DdeArgs args(item);
  std::string out;
  for (char kind : pattern) {
    if (!out.empty()) out += " ";
    if (kind == 's') {
      auto s = args.String();
      // The angle brackets make an empty string show as "<>", distinct from "fail".
      out += s ? "<" + *s + ">" : "fail";
    } else {
      auto n = args.Number();
      // The number prints as a signed int, which is why 0xFFFFFFFF shows as -1.
      out += n ? std::to_string(*n) : "fail";
    }
  }
  return out;
}

TEST(DdeArgsTest, ItemsReadAsTheirArguments) {
  const Row rows[] = {
      {"the seven arguments of an open", R"("http://h/a",,0,0,"","","")", "ssnnsss",
       "<http://h/a> <> 0 0 <> <> <>"},
      {"hexadecimal", "0x10", "n", "16"},
      {"octal by a leading zero", "010", "n", "8"},
      {"minus one is all bits set", "-1", "n", "-1"},
      {"all bits written out", "0xFFFFFFFF", "n", "-1"},
      {"an empty number is 0", ",", "nn", "0 0"},
      {"a quoted number fails", R"("5")", "n", "fail"},
      {"a number ending in a quote fails", R"(5")", "n", "fail"},
      {"a number with a tail fails", "12abc", "n", "fail"},
      {"a number beyond 32 bits fails", "4294967296", "n", "fail"},
      {"a digit outside its base fails", "09", "n", "fail"},
      {"spaces between arguments do not matter", R"(  "a" ,   7 , "b"  )", "sns", "<a> 7 <b>"},
      {"spaces inside quotes survive", R"(" a b ")", "s", "< a b >"},
      {"a comma inside quotes is text", R"("a,b",1)", "sn", "<a,b> 1"},
      {"backslash quote is a quote", R"("say \"hi\"")", "s", R"(<say "hi">)"},
      {"a backslash elsewhere is a backslash", R"("C:\dir\f.htm")", "s", R"(<C:\dir\f.htm>)"},
      {"two backslashes before the end are one", R"("C:\dir\\")", "s", R"(<C:\dir\>)"},
      {"a double-byte character ending in 0x5C is no backslash", "\"\x83\x5c\",5", "sn",
       "<\x83\x5c> 5"},
      {"a comma after a stray lead byte still ends the argument", "\"\x81\",5", "sn", "<\x81> 5"},
      {"an unquoted string fails", "abc", "s", "fail"},
      {"a string quoted on one side fails", R"("abc)", "s", "fail"},
      {"a quote left open runs to the end", R"("a,1)", "sn", "fail fail"},
      {"an empty item is one empty argument", "", "ss", "<> fail"},
      {"asking past the last argument fails", R"("a")", "sn", "<a> fail"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Read(row.item, row.pattern), row.want) << row.name;
  }
}

// Each text is quoted and followed by ",9"; reading the 9 next proves the quoted form ends exactly
// where quoting ended, even after trailing backslashes or a double-byte character whose second
// byte is 0x5C.
TEST(DdeArgsTest, EveryTextQuotesAndReadsBackExactly) {
  const std::string texts[] = {
      "",           "plain",       "with \"quotes\"", "ends in \\", "\\\\",     "\\\"",      "a,b",
      "  spaced  ", "\\\\\"x\"\\", "\x82\xa0\x5c",    "C:\\dir\\",  "\x83\x5c", "\x83\x5c\""};
  for (const std::string& text : texts) {
    std::string quoted = Dde_Quote(text);
    DdeArgs args(quoted + ",9");
    EXPECT_EQ(args.String(), text) << quoted;
    EXPECT_EQ(args.Number(), 9) << quoted << ": the next argument is still found";
  }
  // An absent text quotes the same as an empty one.
  EXPECT_EQ(Dde_Quote(std::nullopt), "\"\"");
  EXPECT_EQ(Dde_Quote("a\"b"), R"("a\"b")");
}

TEST(DdeArgsTest, NumberRepliesAreLittleEndian32BitIntegers) {
  // Little-endian: 1 is 01 00 00 00 and -2 is FE FF FF FF.
  EXPECT_EQ(Dde_NumberReply(1), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(Dde_NumberReply(-2), std::string("\xfe\xff\xff\xff", 4));
  std::int32_t list[] = {3, 7, 5, 1};
  std::string reply = Dde_NumbersReply(list);
  // Four numbers of four bytes each make 16.
  EXPECT_EQ(reply.size(), 16u);
  EXPECT_EQ(Dde_ReadNumbers(reply), (std::vector<std::int32_t>{3, 7, 5, 1}));
  // Two bytes are too short for a 32-bit number, so the read gives nothing.
  EXPECT_EQ(Dde_ReadNumber("\x01\x02"), std::nullopt);
}

}  // namespace
}  // namespace kv

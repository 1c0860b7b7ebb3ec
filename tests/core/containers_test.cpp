// TextChunk, ByteBuffer, List and the string helpers.
#include <gtest/gtest.h>

#include <string>

#include "core/byte_buffer.h"
#include "core/list.h"
#include "core/str.h"
#include "core/text_chunk.h"

namespace kv {
namespace {

// The cases show which bytes pass unchanged: letters, digits and "*-.@_". A space becomes '+', and
// every other byte becomes '%' plus two uppercase hex digits, including NUL, '%', '+' and bytes
// above 0x7F. For example, "a~b c*" gives "a%7Eb+c*".
TEST(TextChunkTest, FormEncoding) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a~b c*", "a%7Eb+c*"},
      {"\xE9", "%E9"},
      {"AZaz09*-.@_", "AZaz09*-.@_"},
      {std::string("\x00\x1F\x7F/=&+%", 8), "%00%1F%7F%2F%3D%26%2B%25"},
      {"\x82\xA0", "%82%A0"},
  };
  for (const auto& c : cases) {
    TextChunk chunk;
    ASSERT_EQ(TextChunk_PutFormEncoded(&chunk, c.in), 0);
    // Streaming the input makes a failure name the case that broke.
    EXPECT_EQ(TextChunk_View(&chunk), c.out) << c.in;
  }
}

// Twenty thousand characters force the chunk to grow many times. EXPECT_STREQ reads only up to the
// first NUL, so matching the expected text shows that the terminator followed every growth and
// survives Clear.
TEST(TextChunkTest, StaysTerminatedAsItGrowsAndClears) {
  TextChunk chunk;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    // Cycles through 'a' to 'z', so i = 27 writes 'b'.
    char c = static_cast<char>('a' + i % 26);
    ASSERT_EQ(TextChunk_PutChar(&chunk, c), 0);
    expected.push_back(c);
  }
  TextChunk_PutBytes(&chunk, "end");
  expected += "end";
  EXPECT_EQ(TextChunk_Length(&chunk), static_cast<int>(expected.size()));
  EXPECT_STREQ(TextChunk_Buffer(&chunk), expected.c_str());
  TextChunk_Clear(&chunk);
  EXPECT_EQ(TextChunk_Length(&chunk), 0);
  EXPECT_STREQ(TextChunk_Buffer(&chunk), "");
  // A null chunk gives a null buffer rather than failing.
  EXPECT_EQ(TextChunk_Buffer(nullptr), nullptr);
}

// A buffer made with 16 holds "hello" plus its NUL (5 + 1 = 6 bytes) in 16 bytes of capacity.
// Eleven more bytes make 17, one past the capacity, and the capacity must then be 32, one
// increment more.
TEST(ByteBufferTest, GrowsByItsIncrement) {
  auto buffer = ByteBuffer_New(16);
  EXPECT_EQ(ByteBuffer_Length(buffer.get()), 0);
  ByteBuffer_PutString(buffer.get(), "hello");
  ByteBuffer_PutNul(buffer.get());
  EXPECT_EQ(ByteBuffer_Length(buffer.get()), 6);
  EXPECT_EQ(buffer->data.capacity(), 16u);
  for (int i = 0; i < 11; ++i)
    ByteBuffer_PutByte(buffer.get(), 'x');
  EXPECT_EQ(buffer->data.capacity(), 32u);
  // The first bytes survive the reallocation.
  EXPECT_EQ(ByteBuffer_View(buffer.get()).substr(0, 5), "hello");
  ByteBuffer_Clear(buffer.get());
  EXPECT_EQ(ByteBuffer_Length(buffer.get()), 0);
}

// AddFirst prepends, so adding x, y, z leaves the order z, y, x. Index 3 is one past the end and
// -1 is below it, so both give null.
TEST(ListTest, NewestFirstAndRemoval) {
  auto list = List_New<int>();
  int x = 1, y = 2, z = 3;
  List_AddFirst(list.get(), &x);
  List_AddFirst(list.get(), &y);
  List_AddFirst(list.get(), &z);
  EXPECT_EQ(List_Get(list.get(), 0), &z);
  EXPECT_EQ(List_Get(list.get(), 2), &x);
  EXPECT_EQ(List_Get(list.get(), 3), nullptr);
  EXPECT_EQ(List_Get(list.get(), -1), nullptr);
  EXPECT_EQ(List_IndexOf(list.get(), &y), 1);
  // Remove returns 1 when the item was present and 0 when it is absent, so removing it twice gives
  // 1 and then 0.
  EXPECT_EQ(List_Remove(list.get(), &y), 1);
  EXPECT_EQ(List_Remove(list.get(), &y), 0);
  EXPECT_EQ(List_RemoveLast(list.get()), &x);
  EXPECT_EQ(List_RemoveFirst(list.get()), &z);
  EXPECT_EQ(List_RemoveFirst(list.get()), nullptr);
  EXPECT_EQ(List_Count(list.get()), 0);
  // A null list is accepted by each call: AddFirst does nothing, Count gives 0 and IndexOf gives
  // -1.
  List<int>* none = nullptr;
  List_AddFirst(none, &x);
  EXPECT_EQ(List_Count(none), 0);
  EXPECT_EQ(List_IndexOf(none, &x), -1);
}

// Results are -1, 0 or 1. "\x80" must sort below "a", so bytes above 0x7F compare as negative
// values. With a limit, only the first n bytes count: "HTTP:" matches "http:" at n = 5, and n = 0
// always gives 0.
TEST(StrTest, CompareNoCase) {
  struct Case {
    std::string a, b;
    int n;  // -1: whole strings
    int expected;
  } cases[] = {
      {"abc", "ABC", -1, 0},      {"abc", "abd", -1, -1},
      {"ab", "abc", -1, -1},      {"abc", "ab", -1, 1},
      {"\x80", "a", -1, -1},      {"Zebra", "apple", -1, 1},
      {"HTTP:x", "http:y", 5, 0}, {"abc", "xyz", 0, 0},
      {"abc", "abd", 2, 0},       {"", "", -1, 0},
  };
  for (const auto& c : cases) {
    // A negative n selects the whole-string form.
    int r = c.n < 0 ? Str_CompareNoCase(c.a, c.b) : Str_CompareNoCaseN(c.a, c.b, c.n);
    EXPECT_EQ(r, c.expected) << c.a << " vs " << c.b << " n=" << c.n;
  }
}

// CopyN replaces the old contents of dst with the first 3 bytes. AppendN stops at the embedded NUL
// even though the view is 4 long and the limit is 10, giving "abcxy". A negative length duplicates
// nothing.
TEST(StrTest, CopyingHelpersStopAtNulAndLength) {
  std::string dst = "old";
  EXPECT_EQ(Str_CopyN(dst, "abcdef", 3), "abc");
  EXPECT_EQ(Str_AppendN(dst, std::string_view("xy\0z", 4), 10), "abcxy");
  EXPECT_EQ(Str_DuplicateN("abc", 10), "abc");
  EXPECT_EQ(Str_DuplicateN("abc", -2), "");
  std::string mixed = "MiXeD\x82\xA0Z";
  // Only ASCII letters change; the two bytes above 0x7F are left as they are.
  Str_ToLower(mixed);
  EXPECT_EQ(mixed, "mixed\x82\xA0z");
  const char* s = "four";
  // Str_End points at the terminating NUL, four bytes past "four".
  EXPECT_EQ(Str_End(s), s + 4);
}

}  // namespace
}  // namespace kv

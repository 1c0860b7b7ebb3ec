// Where layout cuts Japanese text, over many widths: no line begins with a
// character that may not begin a line, none ends with one that may not end it, and
// no double-byte character is split. A cut is where a line ends inside a run of
// text: the next line begins with the following piece of the same run.
#include <gtest/gtest.h>

#include "document/line_break.h"
#include "document/sjis.h"
#include "layout_harness.h"

namespace kv {
namespace {

// The character that ends just before pool offset `at` in a run starting at
// `run`, and the one starting at `at`, judged from the run's start.
struct Around {
  std::string before, after;
  bool inside_pair = false;
};

Around AroundCut(std::string_view pool, std::size_t run, std::size_t end, std::size_t at) {
  Around a;
  std::size_t i = run;
  std::size_t last_start = run;
  while (i < at) {
    last_start = i;
    i += Sjis_IsLeadByte(pool[i]) && i + 1 < end ? 2 : 1;
  }
  a.inside_pair = i != at;
  a.before = std::string(pool.substr(last_start, at - last_start));
  const std::size_t next = Sjis_IsLeadByte(pool[at]) && at + 1 < end ? 2 : 1;
  a.after = std::string(pool.substr(at, next));
  return a;
}

bool NoStart(const std::string& c) {
  return c.size() == 2 ? Jconv_NoLineStart(c)
                       : Jconv_NoLineStartHalf(static_cast<unsigned char>(c[0]));
}
bool NoEnd(const std::string& c) {
  return c.size() == 2 ? Jconv_NoLineEnd(c) : Jconv_NoLineEndHalf(static_cast<unsigned char>(c[0]));
}

TEST(LineBreakPropertyTest, CutsFollowTheJapaneseRulesAtEveryWidth) {
  const std::string html = test::Sjis(
      test::ReadFixture("layout/japanese.html") +
      "<P>「引用」は、（括弧）の中で。。。終わる、ことがない？！ぁぃぅぇぉっゃゅょ。"
      "長文長文長文長文長文長文長文長文長文長文長文長文長文長文長文長文長文長文長文長文。"
      "<PRE>整形済みの長い行は切られずにそのまま残ります。整形済みの長い行</PRE>");
  int cuts = 0;
  for (int width = 40; width <= 400; width += 7) {
    test::LayoutHarness harness(width);
    const Document* d = harness.Html(html);
    ASSERT_TRUE(d);
    const std::string_view pool = d->pool;
    // The start of each element's run: pieces point back to where their run began.
    std::vector<std::size_t> run_of(d->elements.size());
    for (int i = 0, previous = -1; i >= 0;
         previous = i, i = d->elements[static_cast<std::size_t>(i)].next) {
      const Element& e = d->elements[static_cast<std::size_t>(i)];
      const bool piece = previous >= 0 &&
                         d->elements[static_cast<std::size_t>(previous)].type == EL_TEXT &&
                         e.type == EL_TEXT &&
                         d->elements[static_cast<std::size_t>(previous)].text_offset +
                                 d->elements[static_cast<std::size_t>(previous)].text_length ==
                             e.text_offset;
      run_of[static_cast<std::size_t>(i)] = piece ? run_of[static_cast<std::size_t>(previous)]
                                                  : static_cast<std::size_t>(e.text_offset);
    }
    for (std::size_t k = 0; k + 1 < d->lines.size(); ++k) {
      const Element& last = d->elements[static_cast<std::size_t>(d->lines[k].last)];
      const int first_index = d->lines[k + 1].first;
      const Element& first = d->elements[static_cast<std::size_t>(first_index)];
      if (last.type != EL_TEXT || first.type != EL_TEXT ||
          last.text_offset + last.text_length != first.text_offset)
        continue;
      ++cuts;
      const std::size_t at = static_cast<std::size_t>(first.text_offset);
      const std::size_t end = at + static_cast<std::size_t>(first.text_length);
      const Around a = AroundCut(pool, run_of[static_cast<std::size_t>(first_index)], end, at);
      const std::string where =
          "width " + std::to_string(width) + ", line " + std::to_string(k + 1);
      EXPECT_FALSE(a.inside_pair) << where << ": a double-byte character is split";
      EXPECT_FALSE(NoStart(a.after)) << where << ": the line begins with one that may not";
      EXPECT_FALSE(NoEnd(a.before)) << where << ": the line before ends with one that may not";
    }
  }
  EXPECT_GT(cuts, 100) << "the fixture is cut often enough to say something";
}

}  // namespace
}  // namespace kv

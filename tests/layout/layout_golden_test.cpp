// Golden layout dumps. Every fixture tests/fixtures/layout/<name>.html (UTF-8,
// fed as Shift-JIS) is laid out with the fixed-pitch fonts at 240 pixels while it
// loads, then at 120 and 240 again; the three dumps make <name>.layout. The same
// input fed a byte at a time must give the same dumps, and the second layout at
// 240 must read as the first (pieces cut at 120 are shown joined). Run with
// KV_UPDATE_GOLDEN=1 to write the .layout files afresh, then read the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "layout/layout_dump.h"
#include "layout_harness.h"

namespace kv {
namespace {

using test::Cuts;

constexpr int kWide = 240;
constexpr int kNarrow = 120;

struct Dumps {
  std::string wide, narrow, wide_again;
  std::string Text() const { return "== width 240\n" + wide + "== width 120\n" + narrow; }
};

Dumps Lay(const std::string& html, Cuts how) {
  test::LayoutHarness harness(kWide);
  Document* document = harness.Html(html, how);
  if (!document) return {};
  Dumps dumps;
  dumps.wide = Layout_Dump(*document);
  dumps.narrow = harness.DumpAt(*document, kNarrow);
  dumps.wide_again = harness.DumpAt(*document, kWide);
  return dumps;
}

class LayoutGoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LayoutGoldenTest, DumpIsTheGoldenOneHoweverTheInputArrivesAndWhateverWidthCameBefore) {
  const std::string name = GetParam();
  const std::string html = test::Sjis(test::ReadFixture("layout/" + name + ".html"));
  ASSERT_FALSE(html.empty()) << name;
  const Dumps whole = Lay(html, Cuts::kWhole);
  ASSERT_FALSE(whole.wide.empty()) << name;
  EXPECT_EQ(whole.wide_again, whole.wide) << name << ": 240, 120, then 240 again";
  const Dumps bytes = Lay(html, Cuts::kBytes);
  EXPECT_EQ(bytes.Text(), whole.Text()) << name << ": a byte at a time";
  EXPECT_EQ(bytes.wide_again, whole.wide) << name << ": a byte at a time, 240 again";

  const std::string golden = std::string(KV_FIXTURES_DIR) + "/layout/" + name + ".layout";
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << whole.Text();
    return;
  }
  EXPECT_EQ(whole.Text(), test::ReadFixture("layout/" + name + ".layout"))
      << name << ": differs from " << golden;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LayoutGoldenTest,
                         ::testing::Values("wrap", "lists", "pre", "japanese", "images"));

}  // namespace
}  // namespace kv

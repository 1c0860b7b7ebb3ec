// Golden element dumps. Every fixture tests/fixtures/document/<name>.html (written
// in UTF-8 and fed as Shift-JIS) becomes a document whose title, element dump and
// hook calls must equal <name>.dump. Each is fed whole, a byte at a time and in
// mixed blocks, and all three must agree; the text export of each must keep its
// promises. Run with KV_UPDATE_GOLDEN=1 to write the .dump files afresh, then
// read the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "build_support.h"
#include "document/document_dump.h"
#include "export_check.h"
#include "hex.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Cuts;

std::string FixturePath(const std::string& name, const char* extension) {
  return std::string(KV_FIXTURES_DIR) + "/document/" + name + extension;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a fixture's golden file holds.
std::string Golden(std::string_view html, Cuts how) {
  test::Harness harness;
  const Document* document = harness.Html(html, how);
  if (!document) return "no document\n";
  std::string out = "title: ";
  out += document->title ? "\"" + test::Hex(*document->title) + "\"" : "-";
  out += "\n" + Document_Dump(*document) + "-- calls\n" + harness.CallsBesidesLayout();
  return out;
}

class HtmlGoldenTest : public ::testing::TestWithParam<const char*> {
 protected:
  test::PrefsGuard prefs_;
};

TEST_P(HtmlGoldenTest, DumpIsTheGoldenOneHoweverTheInputArrives) {
  const std::string name = GetParam();
  const std::string html = test::Sjis(ReadFile(FixturePath(name, ".html")));
  ASSERT_FALSE(html.empty()) << name;
  const std::string whole = Golden(html, Cuts::kWhole);
  EXPECT_EQ(Golden(html, Cuts::kBytes), whole) << name << ": a byte at a time";
  EXPECT_EQ(Golden(html, Cuts::kMixed), whole) << name << ": in mixed blocks";

  const std::string golden_path = FixturePath(name, ".dump");
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << whole;
    return;
  }
  EXPECT_EQ(whole, ReadFile(golden_path)) << name << ": differs from " << golden_path;
}

TEST_P(HtmlGoldenTest, TextExportKeepsItsPromises) {
  const std::string name = GetParam();
  test::Harness harness;
  const Document* document = harness.Html(test::Sjis(ReadFile(FixturePath(name, ".html"))));
  ASSERT_TRUE(document);
  const TextWriter writer = test::WriteDocument(*document);
  EXPECT_EQ(test::LongLine(writer.out), "") << name;
  EXPECT_EQ(test::LineEndingInsidePair(writer.out), "") << name;
  EXPECT_EQ(test::WrappedLineWithBadStart(writer), "") << name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HtmlGoldenTest,
                         ::testing::Values("headings", "paragraphs", "whitespace", "japanese",
                                           "lists", "deep_lists", "definition_lists", "pre",
                                           "entities", "images", "anchors", "isindex", "forms",
                                           "title", "maps"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kv

// The test harness; see build_support.h.
#include "build_support.h"

#include <gtest/gtest.h>

#include "document/document_dump.h"
#include "document/html_stream.h"
#include "document/plain_text.h"
#include "platform/text_codec.h"

namespace kv::test {

TestLoad::TestLoad(std::string_view url_text, int flags)
    : url(UrlRecord_New(url_text)), request(LoadRequest_New()) {
  // The request holds only a raw pointer to url, so it is usable only while this TestLoad lives.
  request->url = url.get();
  request->flags = flags;
}

std::vector<std::size_t> CutsFor(Cuts how, std::size_t size) {
  std::vector<std::size_t> cuts;
  if (how == Cuts::kBytes) {
    // One cut after every byte but the last: 4 bytes give cuts 1, 2, 3 and four one-byte blocks; 0
    // or 1 byte gives no cuts.
    for (std::size_t i = 1; i < size; ++i)
      cuts.push_back(i);
  } else if (how == Cuts::kMixed) {
    // Block sizes 1 to 13 in a fixed order, so failures repeat.
    std::size_t at = 0;
    // Block sizes are step % 13 + 1 with step going to step * 5 + 3: steps 7, 38, 193 give sizes
    // 8, 13, 12, so cuts at 8, 21, 33.
    for (unsigned step = 7; (at += step % 13 + 1) < size; step = step * 5 + 3)
      cuts.push_back(at);
  }
  // kWhole falls through both branches and yields no cuts, so the input goes in one block.
  return cuts;
}

void FeedAndFinish(StreamPtr stream, std::string_view input, const std::vector<std::size_t>& cuts) {
  ASSERT_TRUE(stream);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // Cuts must ascend and not pass the input's size, as CutsFor's always do.
    stream->PutBlock(input.substr(from, cut - from));
    from = cut;
  }
  // The last block runs from the final cut to the end; with no cuts it is the whole input.
  stream->PutBlock(input.substr(from));
  Stream_Finish(std::move(stream));
}

Document* Harness::Html(std::string_view html, Cuts how, std::string_view url, int flags) {
  TestLoad load(url, flags);
  StreamPtr stream = Html_NewPresentation(view, *load.request);
  hooks.log.clear();
  FeedAndFinish(std::move(stream), html, CutsFor(how, html.size()));
  // The result is whatever document the view shows after the stream finishes; the load itself ends
  // here.
  return view.current;
}

Document* Harness::PlainText(std::string_view text, Cuts how, std::string_view url) {
  TestLoad load(url);
  StreamPtr stream = PlainText_Create(view, *load.request);
  hooks.log.clear();
  FeedAndFinish(std::move(stream), text, CutsFor(how, text.size()));
  return view.current;
}

std::string Harness::CallsBesidesLayout() const {
  std::string out;
  for (const std::string& line : hooks.log)
    if (!line.starts_with("layout ")) out += line + "\n";
  return out;
}

std::string Outline(const Document& document) {
  std::string dump = Document_Dump(document);
  std::string out;
  std::size_t start = 0;
  // Each '\n' ends one element; a dump ending in '\n' leaves start at its size and adds no empty
  // element.
  while (start < dump.size()) {
    const std::size_t end = dump.find('\n', start);
    if (!out.empty()) out += " | ";
    out += dump.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

std::string Sjis(std::string_view utf8) {
  return platform::Sjis(utf8);
}

}  // namespace kv::test

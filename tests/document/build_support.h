// Building documents in tests: a load request for a URL, a window's documents
// with recording hooks, and feeding a stream its input in chosen blocks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/load_request.h"
#include "access/stream.h"
#include "access/url_record.h"
#include "document/window_documents.h"
#include "recording_hooks.h"

namespace kv::test {

inline constexpr std::string_view kPageUrl = "http://example.org/dir/page.html";

struct TestLoad {
  explicit TestLoad(std::string_view url = kPageUrl, int flags = 0);
  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
};

// Block ends for feeding `size` bytes: none (one block), every offset (a byte at
// a time), or a fixed pseudo-random mix of block sizes.
enum class Cuts { kWhole, kBytes, kMixed };
std::vector<std::size_t> CutsFor(Cuts how, std::size_t size);

// Puts `input` into the stream in blocks ending at `cuts`, then finishes it.
void FeedAndFinish(StreamPtr stream, std::string_view input, const std::vector<std::size_t>& cuts);

// One window's documents with recording hooks installed.
struct Harness {
  WindowDocuments view;
  RecordingHooks hooks;

  // The document an HTML (or plain-text) body becomes, fed in the given blocks;
  // the hook calls of the creation are dropped from the log.
  Document* Html(std::string_view html, Cuts how = Cuts::kWhole, std::string_view url = kPageUrl,
                 int flags = 0);
  Document* PlainText(std::string_view text, Cuts how = Cuts::kWhole,
                      std::string_view url = kPageUrl);
  // The log without the layout calls, whose number depends on the blocks.
  std::string CallsBesidesLayout() const;
};

// A document's dump on one line, the elements joined with " | ", to compare a
// short document in one expectation.
std::string Outline(const Document& document);

// UTF-8 test text as engine bytes (Shift-JIS).
std::string Sjis(std::string_view utf8);

}  // namespace kv::test

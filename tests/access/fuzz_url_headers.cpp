// Fuzz target: the URL functions and the header reader on arbitrary bytes.
//
// The input is used as a URL (and, cut in two, as a URL and its base), then as a
// response read in pieces whose sizes come from the input itself. Besides running
// clean under the sanitizers, a few promises are checked: results stay within their
// limits, escaping round-trips, anchors never stay in a record's address, and the
// line-end converter gives the same output however its input is split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access/fake_connection.h"
#include "access/headers_read.h"
#include "access/net_to_text.h"
#include "access/proxy.h"
#include "access/recording_stream.h"
#include "access/stream_classes.h"
#include "access/telnet.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/preferences.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The simplification rule read plainly, one erase at a time (quadratic in the
// worst case): the program's single-pass form must give the same.
std::string SimplifyByErasing(std::string whole) {
  auto query = whole.find('?');
  std::string tail = query == std::string::npos ? std::string() : whole.substr(query);
  std::string p = whole.substr(0, query);
  auto dotdot = [&p](std::size_t i) {
    return i + 2 < p.size() && p[i] == '/' && p[i + 1] == '.' && p[i + 2] == '.' &&
           (i + 3 == p.size() || p[i + 3] == '/');
  };
  auto dot = [&p](std::size_t i) {
    return i + 1 < p.size() && p[i] == '/' && p[i + 1] == '.' &&
           (i + 2 == p.size() || p[i + 2] == '/');
  };
  std::size_t i = 0;
  while (i < p.size() && (p[i] == '/' || p[i] == '.'))
    ++i;
  while (i < p.size()) {
    if (dotdot(i)) {
      auto j = i == 0 ? std::string::npos : p.rfind('/', i - 1);
      if (j != std::string::npos && j >= 1 && p[j - 1] == '/') {
        // Right after the "//" of a host, ".." cannot climb: it goes.
        p.erase(i, 3);
        continue;
      }
      if (j == std::string::npos || dotdot(j)) {
        ++i;
        continue;
      }
      p.erase(j, i + 3 - j);
      if (p.empty()) p.push_back('/');
      i = j;
    } else if (dot(i)) {
      p.erase(i, 2);
      ++i;
    } else {
      ++i;
    }
  }
  return p + tail;
}

void FuzzUrl(std::string_view text) {
  std::size_t half = text.size() / 2;
  const int selections[] = {kv::URL_ALL, kv::URL_ACCESS, kv::URL_HOST, kv::URL_PATH | kv::URL_PUNCT,
                            kv::URL_ANCHOR};
  for (int flags : selections) {
    // Resolving only ever adds punctuation to the parts it takes.
    Check(kv::Url_Resolve(text, "", flags).size() <= text.size() + 8);
    Check(kv::Url_Resolve(text.substr(0, half), text.substr(half), flags).size() <=
          text.size() + 8);
  }
  kv::Url_Split(text);
  Check(kv::Url_ShortForDisplay(text).size() <= 48);
  kv::Url_ForDisplay(text);
  for (int mask : {kv::ESC_XALPHA, kv::ESC_XPALPHA, kv::ESC_PATH}) {
    std::string escaped = kv::Url_Escape(text, mask);
    Check(kv::Url_Unescape(escaped) == text);
  }
  std::string copy(text);
  kv::Url_Unescape(copy);
  kv::Url_UnescapeFileName(text);
  copy = text;
  kv::Url_Simplify(copy);
  Check(copy == SimplifyByErasing(std::string(text)));
  copy = text;
  kv::Url_Normalise(copy);
  copy = text;
  kv::Url_FromLocalPath(copy);
  kv::Url_FromLocalFile(text);
  kv::Url_Strip(text);
  kv::Url_CompareNoCase(text.substr(0, half), text.substr(half));
  kv::Url_CompareNoCaseN(text.substr(0, half), text.substr(half), static_cast<int>(half));
  std::string_view cursor = text;
  while (kv::Url_NextField(cursor)) {
  }
  kv::Telnet_CommandLine(text, "h", "u");

  auto record = kv::UrlRecord_New(text);
  Check(record->address.find('#') == std::string::npos);
  kv::UrlRecord_SetCurrent(*record, text.substr(half));
  Check(record->current.find('#') == std::string::npos);
  kv::Prefs().proxy = "http://proxy/";
  kv::Prefs().no_proxy = std::string(text.substr(half));
  kv::Url_UseProxy(text.substr(0, half));
}

void FuzzHeaders(std::string_view text) {
  if (text.empty()) return;
  // The first byte chooses how the rest arrives: in pieces of 1 to 256 bytes.
  std::size_t piece = static_cast<unsigned char>(text[0]) + 1;
  std::string_view response = text.substr(1);
  std::vector<kv::test::FakeConnection::Piece> script;
  for (std::size_t i = 0; i < response.size(); i += piece) {
    script.emplace_back(std::string(response.substr(i, piece)));
  }
  kv::test::FakeConnection connection(std::move(script));
  auto head = kv::Chunk_New(1);
  int result = 0;
  kv::Async_CreateThread(kv::Headers_Read,
                         std::make_unique<kv::HeadersReadData>(head.get(), &result), nullptr);
  while (kv::Async_Step()) {
  }
  Check(result <= static_cast<int>(kv::kChunkSize));
  kv::Chunk_LooksBinary(*head);
  kv::Chunk_ReadStatusLine(*head);
  while (kv::Chunk_ReadLine(*head, true)) {
  }
}

void FuzzNetToText(std::string_view text) {
  kv::test::Recording whole;
  kv::test::Recording split;
  const kv::StreamClass& plain = kv::StreamClass_For(kv::StreamKind::kPlainText, false);
  auto a = kv::NetToText_New(std::make_unique<kv::test::RecordingStream>(plain, &whole));
  auto b = kv::NetToText_New(std::make_unique<kv::test::RecordingStream>(plain, &split));
  a->PutBlock(text);
  for (std::size_t i = 0; i < text.size(); i += 3)
    b->PutBlock(text.substr(i, 3));
  kv::Stream_Finish(std::move(a));
  kv::Stream_Abort(std::move(b), 0);
  Check(whole.bytes == split.bytes);
  Check(whole.bytes.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool initialised = [] {
    kv::Async_Init();
    return true;
  }();
  (void)initialised;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzUrl(text);
  FuzzHeaders(text);
  FuzzNetToText(text);
  return 0;
}

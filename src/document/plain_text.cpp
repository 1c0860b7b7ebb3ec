// The "PlainText" stream; see plain_text.h.
#include "document/plain_text.h"

#include <algorithm>
#include <climits>
#include <new>

#include "access/load_request.h"
#include "access/stream_classes.h"
#include "core/status.h"
#include "document/doc_builder.h"
#include "document/input_coding.h"
#include "document/paragraph_style.h"
#include "document/window_documents.h"

namespace kv {

namespace {

// Each put call runs its bytes through the input decoder and hands the output to the builder,
// which was set to Pre style before the stream was made; the count of decoded bytes drives the
// window's gauge.
class PlainTextStream final : public Stream {
 public:
  PlainTextStream(std::unique_ptr<DocBuilder> builder, std::int64_t expected,
                  std::string_view charset)
      : Stream(StreamClass_For(StreamKind::kPlainText)),
        builder_(std::move(builder)),
        expected_(expected) {
    InputDecoder_Init(input_, charset, false);
  }

  int PutChar(char byte) override {
    std::string converted;
    // Every put call returns 1, even when the byte was dropped because decoding ran out of memory.
    if (!Convert(std::string_view(&byte, 1), converted)) return 1;
    for (char c : converted)
      Builder_AddChar(*builder_, c);
    // The gauge counts decoded bytes, which need not equal the received bytes it is measured
    // against.
    Count(converted.size());
    return 1;
  }

  int PutString(std::string_view text) override {
    std::string converted;
    if (!Convert(text, converted)) return 1;
    Builder_AddString(*builder_, converted);
    Count(converted.size());
    return 1;
  }

  int PutBlock(std::span<const char> bytes) override {
    std::string converted;
    if (Convert(std::string_view(bytes.data(), bytes.size()), converted)) {
      Builder_AddRun(*builder_, converted);
      Count(converted.size());
    }
    // The builder is told a block ended even when the block itself was dropped.
    Builder_BlockDone(*builder_);
    return 1;
  }

 protected:
  void Finish() override {
    // What the converter still holds at the end is text too.
    std::string converted;
    // With end set, the decoder gives out what it still holds; Builder_Finish runs whether or not
    // that succeeded.
    if (Convert({}, converted, true)) Builder_AddRun(*builder_, converted);
    Builder_Finish(*builder_);
  }
  void Abort(int) override { Builder_Abort(*builder_); }

 private:
  // A block that memory cannot hold converted is dropped.
  bool Convert(std::string_view in, std::string& out, bool end = false) {
    try {
      InputDecoder_Run(out, in, input_, nullptr, end);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void Count(std::size_t bytes) {
    count_ += static_cast<std::int64_t>(bytes);
    // Only a known length moves the gauge, and the count is clamped to INT_MAX because
    // Status_Advance takes an int.
    if (expected_ > 0)
      Status_Advance(builder_->window, static_cast<int>(std::min<std::int64_t>(count_, INT_MAX)));
  }

  std::unique_ptr<DocBuilder> builder_;
  std::int64_t expected_;
  std::int64_t count_ = 0;
  InputDecoder input_;
};

}  // namespace

StreamPtr PlainText_Create(WindowDocuments& view, const LoadRequest& request) {
  std::unique_ptr<DocBuilder> builder = Builder_Create(view, request, false);
  if (!builder) return nullptr;
  // The document is taken before the builder is moved into the stream, since a failed allocation
  // must still detach it from the view.
  Document* document = builder->document;
  Builder_SetStyle(*builder, STYLE_PRE);
  // A negative content_length becomes 0, which leaves the gauge untouched here and in Count.
  const std::int64_t expected = std::max(request.content_length, 0);
  StreamPtr stream;
  try {
    stream = std::make_unique<PlainTextStream>(std::move(builder), expected, request.charset);
  } catch (const std::bad_alloc&) {
    Document_Detach(*document, view);  // incomplete: freed
    return nullptr;
  }
  if (expected > 0)
    Status_SetRange(view.window, 0, 100,
                    static_cast<int>(std::min<std::int64_t>(expected, INT_MAX)));
  return stream;
}

}  // namespace kv

// The "SGMLParser" stream; see sgml_stream.h.
#include "document/sgml_stream.h"

#include <new>

#include "access/load_request.h"
#include "access/stream_classes.h"
#include "document/sgml_lexer.h"

namespace kv {

namespace {

// A target the lexer never took: it frees itself in abort.
constexpr int kNoLexer = -1;

class SgmlStream final : public Stream {
 public:
  explicit SgmlStream(SgmlParserPtr parser)
      : Stream(StreamClass_For(StreamKind::kSgmlParser)), parser_(std::move(parser)) {}

  int PutBlock(std::span<const char> bytes) override {
    SGML_PutBlock(*parser_, std::string_view(bytes.data(), bytes.size()));
    return 1;
  }
  // A byte or a string is not a block: no block_done after it.
  int PutChar(char byte) override {
    SGML_PutChar(*parser_, byte);
    return 1;
  }
  int PutString(std::string_view text) override {
    SGML_PutString(*parser_, text);
    return 1;
  }

 protected:
  void Finish() override { SGML_Finish(std::move(parser_)); }
  void Abort(int code) override { SGML_Abort(std::move(parser_), code); }

 private:
  SgmlParserPtr parser_;
};

}  // namespace

StreamPtr SGML_NewStream(BrowserWindow* window, StructuredStream* target,
                         const LoadRequest& request) {
  SgmlParserPtr parser = SGML_Create(window, TagTable_Html(), target, request.content_length);
  if (!parser) {
    target->isa->abort(target, kNoLexer);
    return nullptr;
  }
  SGML_SetCharset(*parser, request.charset);
  try {
    return std::make_unique<SgmlStream>(std::move(parser));
  } catch (const std::bad_alloc&) {
    SGML_Abort(std::move(parser), kNoLexer);
    return nullptr;
  }
}

}  // namespace kv

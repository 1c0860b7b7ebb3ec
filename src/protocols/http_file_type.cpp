// Typing a document by its URL, for responses that do not say their type.
#include "protocols/http_load_state.h"

namespace kv {

FormatAtom Http_TypeForUrl(std::string_view, FormatAtom* encoding, int* parameter) {
  if (encoding) *encoding = 0;
  if (parameter) *parameter = 0;
  return Format_Atom("application/octet-stream");
}

}  // namespace kv

// Making a load request; see load_request.h.
#include "access/load_request.h"

namespace kv {

std::unique_ptr<LoadRequest> LoadRequest_New() {
  auto request = std::make_unique<LoadRequest>();
  Format_AddDefaultConverters(request->converters);
  request->wanted_output = Format_Atom(kFormatPresent);
  return request;
}

}  // namespace kv

// Making and resetting load requests; see load_request.h.
#include "access/load_request.h"

namespace kv {

std::string_view LoadRequest_MethodName(int method) {
  switch (method) {
    // Method 0, a new request's default, is sent as GET, the same as kMethodGet.
    case 0:
    case kMethodGet:
      return "GET";
    case kMethodPost:
      return "POST";
    default:
      return "INVALID-METHOD";
  }
}

std::unique_ptr<LoadRequest> LoadRequest_New() {
  auto request = std::make_unique<LoadRequest>();
  // A new request's converter list starts with the built-in converters and asks for presentation
  // until the caller changes wanted_output.
  Format_AddDefaultConverters(request->converters);
  request->wanted_output = Format_Atom(kFormatPresent);
  return request;
}

void LoadRequest_ResetForLoad(LoadRequest& request) {
  // Method, URL, referer, post data, converters, wanted output and the save and reload fields are
  // left alone, so a reused request keeps what its caller set.
  request.transfer_encoding = 0;
  request.content_length = 0;
  request.content_type = 0;
  request.content_type_parameter = 0;
  request.charset.clear();
  request.transfer_position = 0;
  request.flags = 0;
  request.sink.reset();
  request.local_file.reset();
}

}  // namespace kv

// Fuzz target: arbitrary bytes as a Gopher menu, a phone book's results and a
// request's address, in pieces whose size the input chooses. Nothing may crash,
// every page is closed, and a line that is sent holds no line end of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocols/gopher_menu.h"
#include "protocols/gopher_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] % 13 + 1;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  kv::GopherMenu menu;
  kv::GopherCso phone_book;
  std::string menu_page, phone_page;
  for (std::size_t at = 0; at < in.size(); at += piece) {
    std::string_view part = in.substr(at, piece);
    menu_page += menu.Feed(part);
    phone_page += phone_book.Feed(part);
  }
  menu_page += menu.Finish();
  phone_page += phone_book.Finish();
  if (!menu_page.ends_with("</MENU></BODY></HTML>\n") ||
      !phone_page.ends_with("</PRE>\n</BODY></HTML>\n")) {
    __builtin_trap();
  }

  kv::GopherRequestResult request = kv::Gopher_ParseRequest(in);
  if (request.request) {
    std::string_view line = request.request->line;
    if (!line.ends_with("\r\n")) __builtin_trap();
    line.remove_suffix(2);
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
      __builtin_trap();
    }
  }
  if (!in.empty()) {
    std::string escaped = kv::Gopher_EscapeSelector(in[0], in.substr(1));
    auto back = kv::Gopher_ParseRequest("/" + std::string(1, in[0]) + escaped);
    if (in[0] != '7' && in[0] != '2' && in[0] != '.' && back.request &&
        back.request->selector != in.substr(1)) {
      __builtin_trap();
    }
  }
  return 0;
}

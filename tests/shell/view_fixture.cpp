// The shared page of the view tests; see view_fixture.h.
#include "view_fixture.h"

namespace kv::shell::test {

std::string LongPage(int lines) {
  std::string html = "<TITLE>Long</TITLE>\n";
  for (int i = 0; i < lines; ++i)
    html += "<P>Paragraph number " + std::to_string(i) + "\n";
  return html;
}

}  // namespace kv::shell::test

// kv_gopher_bench: the Gopher menu reader on a 10,000-line menu (written the same
// way every run), fed in 16 KiB pieces as it would arrive. Prints the menu's size,
// the page's size and the reader's speed over REPEAT rounds; bench/gopher.sh runs
// it under valgrind too, for instruction counts.
//
//   kv_gopher_bench [REPEAT]      (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocols/gopher_menu.h"

int main(int argc, char** argv) {
  int repeat = argc > 1 ? std::atoi(argv[1]) : 20;
  std::string menu;
  for (int i = 0; i < 10000; ++i) {
    const char type = "0179Ihi"[i % 7];
    menu += type;
    menu += "Item number " + std::to_string(i) + " of the long menu, with some words\t";
    menu += "/dir" + std::to_string(i % 97) + "/item " + std::to_string(i) + ".txt\t";
    menu += "gopher.example.org\t70\r\n";
  }
  menu += ".\r\n";
  std::size_t page = 0;
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < repeat; ++r) {
    kv::GopherMenu reader;
    page = 0;
    for (std::size_t at = 0; at < menu.size(); at += 16384)
      page += reader.Feed(std::string_view(menu).substr(at, 16384)).size();
    page += reader.Finish().size();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("menu %zu bytes, page %zu bytes, %.1f MB/s\n", menu.size(), page,
              repeat > 0 ? static_cast<double>(menu.size()) * repeat / seconds / 1e6 : 0.0);
  return 0;
}

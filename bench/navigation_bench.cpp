// The work of the navigation benchmark (bench/navigation.sh), in functions of
// their own so that valgrind can count the instructions of each alone:
//   kv_navigation_bench load N     reads a global history file of N entries;
//   kv_navigation_bench visited N  asks the visited test 1000 times (half of the
//                                  links visited) with N entries in the history.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/async.h"
#include "core/wait_table.h"
#include "navigation/navigation.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/poll_event_loop.h"

namespace kv::bench {

constexpr int kLookups = 1000;

// URLs of one length whatever the number, so that both sizes hash the same bytes.
std::string UrlOf(int i) {
  char url[96];
  std::snprintf(url, sizeof url, "http://www.example.com/section/%02d/page%08d.html", i % 97, i);
  return url;
}

// Kept out of line so that the counting can be switched on for it alone.
__attribute__((noinline)) int MeasuredLoad(const std::string& path) {
  GlobalHistory_Load(path);
  GlobalHistory_FinishReading();
  return GlobalHistory_Count();
}

__attribute__((noinline)) int MeasuredLookups(const std::vector<std::string>& links) {
  int visited = 0;
  for (const std::string& url : links) {
    if (GlobalHistory_LastVisit(url)) ++visited;
  }
  return visited;
}

int Main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s load|visited ENTRIES\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const int entries = std::atoi(argv[2]);
  if (entries <= 0 || (mode != "load" && mode != "visited")) return 2;

  platform::ManualClock clock;
  platform::PollEventLoop loop(clock);
  platform::setClock(&clock);
  platform::setEventLoop(&loop);
  Async_Init();
  Wait_Init();

  for (int i = 0; i < entries; ++i)
    GlobalHistory_Put(UrlOf(i), "Page " + std::to_string(i), 1700000000 - i);
  int result = 0;
  if (mode == "load") {
    const std::string path = "/tmp/kv-navigation-bench-" + std::to_string(entries) + ".htm";
    platform::ReplaceFileAtomically(path, GlobalHistory_FileText(-1, 1700000000));
    result = MeasuredLoad(path);
    std::remove(path.c_str());
  } else {
    // Every other link is one of the history's; the others are not in it.
    std::vector<std::string> links;
    for (int i = 0; i < kLookups; ++i)
      links.push_back(i % 2 == 0 ? UrlOf(i * 7 % entries) : UrlOf(entries + i));
    result = MeasuredLookups(links);
  }
  std::printf("%s %d: %d\n", mode.c_str(), entries, result);
  Nav_Reset();
  platform::setEventLoop(nullptr);
  platform::setClock(nullptr);
  return 0;
}

}  // namespace kv::bench

int main(int argc, char** argv) {
  return kv::bench::Main(argc, argv);
}

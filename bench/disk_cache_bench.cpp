// The work of the disk cache benchmark (bench/disk_cache.sh), in functions of their
// own so that valgrind can count the instructions of each alone:
//   kv_disk_cache_bench write F R FILE  writes an index of F file and R prefix records;
//   kv_disk_cache_bench load FILE       reads it as start-up does, and prints the time;
//   kv_disk_cache_bench lookup FILE     reads it, then asks of 3,000 URLs (a third
//                                       exact URLs, a third under a prefix, a third
//                                       that no record maps) what the loader asks:
//                                       whether a cache maps it (every load), and
//                                       what answers it (a load the cache takes).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "access/disk_cache_index.h"
#include "platform/files.h"

namespace kv::bench {

constexpr int kLookups = 3000;

std::string FileUrl(int i) {
  char url[96];
  std::snprintf(url, sizeof url, "http://www.site%03d.example/section/%02d/page%08d.html", i % 500,
                i % 97, i);
  return url;
}

std::string PrefixUrl(int i) {
  char url[64];
  std::snprintf(url, sizeof url, "http://www.mirror%04d.example/docs/", i);
  return url;
}

std::string IndexText(int files, int prefixes) {
  std::string text;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pages\\%08d.htm", i);
    text += "F\t" + FileUrl(i) + "\t1234\t-\t-\t-\ttext/html\t" + name + "\n";
  }
  for (int i = 0; i < prefixes; ++i)
    text += "R\t" + PrefixUrl(i) + "\t$(CDROM1)mirror" + std::to_string(i) + "\\\n";
  return text;
}

// Kept out of line so that the counting can be switched on for each alone.
__attribute__((noinline)) std::size_t MeasuredLoad(DiskCacheIndex& index, const std::string& path,
                                                   const DiskCacheIndex::Source& source) {
  index.ReadFile(path, source);
  return index.FileCount() + index.PrefixCount();
}

// The loader's two questions: does a cache map the URL (every load asks), and
// what answers it (only a load the cache takes, before it opens the file).
__attribute__((noinline)) int MeasuredLookups(const DiskCacheIndex& index,
                                              const std::vector<std::string>& urls) {
  int mapped = 0;
  for (const std::string& url : urls) {
    if (index.Covers(url)) ++mapped;
  }
  return mapped;
}

__attribute__((noinline)) int MeasuredMaps(const DiskCacheIndex& index,
                                           const std::vector<std::string>& urls) {
  int mapped = 0;
  for (const std::string& url : urls) {
    if (index.Map(url)) ++mapped;
  }
  return mapped;
}

int Main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 5) {
    int files = std::atoi(argv[2]);
    int prefixes = std::atoi(argv[3]);
    return platform::ReplaceFileAtomically(argv[4], IndexText(files, prefixes)) == 0 ? 0 : 1;
  }
  if ((mode != "load" && mode != "lookup") || argc != 3) {
    std::fprintf(stderr, "usage: %s write F R FILE | load FILE | lookup FILE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[2];
  DiskCacheVariables builtin = DiskCache_BuiltinVariables({"/media/cdrom/"}, "/usr/share/kv");
  DiskCacheVariables own;
  DiskCacheIndex index;
  DiskCacheIndex::Source source{"/media/cdrom/", &builtin, &own};

  auto start = std::chrono::steady_clock::now();
  std::size_t records = MeasuredLoad(index, path, source);
  auto loaded = std::chrono::steady_clock::now();
  if (mode == "load") {
    std::printf("%zu records read in %.1f ms\n", records,
                std::chrono::duration<double, std::milli>(loaded - start).count());
    return 0;
  }
  const int files = static_cast<int>(index.FileCount());
  const int prefixes = static_cast<int>(index.PrefixCount());
  std::vector<std::string> urls;
  for (int i = 0; i < kLookups; ++i) {
    switch (i % 3) {
      case 0:
        urls.push_back(FileUrl(i * 7919 % files));
        break;
      case 1:
        urls.push_back(PrefixUrl(i * 104729 % prefixes) + "a/b/page.htm");
        break;
      default:
        urls.push_back("http://www.elsewhere.example/page" + std::to_string(i) + ".htm");
        break;
    }
  }
  start = std::chrono::steady_clock::now();
  int mapped = MeasuredLookups(index, urls);
  auto asked = std::chrono::steady_clock::now();
  MeasuredMaps(index, urls);
  auto done = std::chrono::steady_clock::now();
  auto per_url = [](auto from, auto to) {
    return std::chrono::duration<double, std::micro>(to - from).count() / kLookups;
  };
  std::printf("%d of %d URLs mapped: %.2f us per question, %.2f us per answer\n", mapped, kLookups,
              per_url(start, asked), per_url(asked, done));
  return 0;
}

}  // namespace kv::bench

int main(int argc, char** argv) {
  return kv::bench::Main(argc, argv);
}

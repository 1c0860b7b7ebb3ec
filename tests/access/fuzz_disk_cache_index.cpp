// Fuzz target: the disk cache's index reader on arbitrary bytes, read as an index
// file, then asked about URLs made from the index's own fields. Besides running
// clean under the sanitizers, the protocol table's question and the loader's
// answer must agree on every URL.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access/disk_cache_index.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// One file for every input of this process.
const std::string& IndexPath() {
  static const std::string path = [] {
    std::string name = "/tmp/kv-fuzz-index-XXXXXX";
    int fd = ::mkstemp(name.data());
    Check(fd >= 0);
    ::close(fd);
    std::atexit([] { ::unlink(IndexPath().c_str()); });
    return name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FILE* file = std::fopen(IndexPath().c_str(), "wb");
  Check(file != nullptr);
  Check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
  std::fclose(file);

  DiskCacheVariables builtin = DiskCache_BuiltinVariables({"/media/cd/"}, "/usr/share/kv/");
  DiskCacheVariables own;
  DiskCache_AddVariable(own, "SITE", "/srv/site");
  DiskCacheIndex index;
  Check(index.ReadFile(IndexPath(), {"/idx/", &builtin, &own}));

  // Each line's second field, as it stands and with rests that try to climb out.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string_view url = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    for (std::string_view rest : {"", "a.htm", "../x", "%2e%2E/x", "a/..", "./b"}) {
      std::string asked = DiskCache_NormaliseUrl(url) + std::string(rest);
      Check(index.Covers(asked) == index.Map(asked).has_value());
    }
  }
  return 0;
}

// Drives a fuzz target without libFuzzer: every file named on the command line,
// then a fixed series of pseudo-random inputs (the same on every run), some of them
// built from bytes that parsers care about.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  static const char kInteresting[] = "<>&;:/?#%=\"' \r\n\t\x1b$B(J\x82\xA0\x8e\xa4\xff\x00";
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::size_t size = rng() % (round < 2000 ? 64 : 4096);
    std::string input(size, '\0');
    for (auto& c : input) {
      c = rng() % 3 == 0 ? kInteresting[rng() % (sizeof kInteresting - 1)]
                         : static_cast<char>(rng() % 256);
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  return 0;
}

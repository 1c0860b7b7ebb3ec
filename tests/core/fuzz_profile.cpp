// Fuzz target: a profile file of arbitrary bytes must read back as its own bytes,
// answer every query, and take writes without breaking its structure; the command
// line must take any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/command_line.h"
#include "core/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kv::ProfileDocument doc = kv::ProfileDocument::Parse(bytes);
  if (doc.Serialize() != bytes) std::abort();

  // Names and values taken from the input itself, so they meet its sections.
  std::string_view section = bytes.substr(0, std::min<std::size_t>(size, 6));
  std::string_view key = bytes.substr(size / 2, std::min<std::size_t>(size - size / 2, 5));
  std::string_view value = bytes.substr(size / 3, std::min<std::size_t>(size - size / 3, 9));
  doc.GetString(section, key, "d", 16);
  doc.GetInt(section, key, 1);
  doc.GetSection(section);
  if (doc.Write(section, key, value)) {
    std::string written = doc.GetString(section, key, "", 1 << 20);
    if (written != value) std::abort();  // what is written reads back
  }
  doc.Delete(section, key);
  if (doc.HasKey(section, key)) std::abort();

  kv::CommandLine line;
  kv::CommandLineEnvironment env;
  env.current_directory = "/w";
  kv::Startup_ParseCommandLine(bytes, line, env);
  return 0;
}

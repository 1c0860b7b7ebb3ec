// Finding kestravon-window; see window_program.h.
#include "window_program.h"

#include <filesystem>
#include <system_error>

namespace kv {

std::string WindowProgram_Path() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kWindowProgramName;
  return (self.parent_path() / kWindowProgramName).string();
}

}  // namespace kv

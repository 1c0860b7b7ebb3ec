// Where `kestravon` finds the program with the windows, `kestravon-window`: beside
// itself in the build tree, in the installation's libexec directory when installed
// (platform/install_layout.h).
#pragma once

#include <string>

namespace kv {

inline constexpr const char* kWindowProgramName = "kestravon-window";

// The path of kestravon-window for the running program.
std::string WindowProgram_Path();

}  // namespace kv

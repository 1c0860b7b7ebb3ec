// Where `kestravon` finds the program with the windows: beside itself, as
// `kestravon-window` (the build tree and an installation lay them out alike).
#pragma once

#include <string>

namespace kv {

inline constexpr const char* kWindowProgramName = "kestravon-window";

// The path of kestravon-window beside the running program.
std::string WindowProgram_Path();

}  // namespace kv

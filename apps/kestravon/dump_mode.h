// The headless dump: `kestravon --dump URL` loads the URL (or a local file name,
// as the command line takes it) into a window record that has no window on the
// screen, waits for the load to end, and writes the document's plain-text export
// to standard output in UTF-8. A load that fails leaves its messages on standard
// error (in the language of the preferences) and a non-zero exit code.
//
// No Qt is started: the engine runs on a poll() loop with the system clock, so it
// needs no display and no platform plugin.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kv {

inline constexpr const char* kDumpOption = "--dump";

// Whether the arguments (without the program name) ask for a dump.
bool Dump_Requested(std::span<const std::string> arguments);
// Runs the whole program in dump mode; the exit code: 0 after writing the text, 1
// when the load gave no document, 2 when the program could not start.
int Dump_Main(std::span<const std::string> arguments);

}  // namespace kv

// The headless screenshot: `kestravon --screenshot OUT.png [--width PX]
// [--height PX] [--full] [--first-screen] URL` loads the URL (or a local file) into
// a window record that has no window on the screen, lays the page out at the
// width (800 pixels unless given) in the mapped fonts and draws it into a PNG: one
// screen (600 pixels high unless given), or with --full the whole page. With
// --first-screen the picture is taken as soon as the first screen is laid out
// (for measuring how soon a page shows). Qt runs on its offscreen platform, so no
// display is needed. Exit 0 with the picture written; 1 when the load gave no
// document (its messages on standard error, as with --dump) or the file could not
// be written; 2 for bad arguments or when the program could not start.
#pragma once

#include <span>
#include <string>

namespace kv {

inline constexpr const char* kScreenshotOption = "--screenshot";

bool Screenshot_Requested(std::span<const std::string> arguments);
// `argc` and `argv` start Qt; `arguments` are argv without the program name.
int Screenshot_Main(int argc, char** argv, std::span<const std::string> arguments);

}  // namespace kv

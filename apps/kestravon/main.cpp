// The browser's entry, `kestravon`. It holds the engine but no Qt: the modes that
// need no window system run here, so they start without loading Qt and its
// libraries (a dump of a small page costs a few milliseconds); every other mode
// runs `kestravon-window` from beside this program in this same process (exec),
// with the same arguments, so its process id, signals and standard streams stay
// those the caller started.
//
// The modes of this program are decided in RunHeadlessMode, one line each.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "browser_options.h"
#include "dump_mode.h"
#include "engine_setup.h"
#include "new_window.h"
#include "window_program.h"

namespace {

// The modes that run without Qt; nullopt when the arguments ask for none of them.
std::optional<int> RunHeadlessMode(const std::vector<std::string>& arguments) {
  if (kv::Dump_Requested(arguments)) {
    kv::Browser_InstallEngine();
    return kv::Dump_Main(arguments);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto code = kv::BrowserOptions_Handle(arguments, stdout, stderr)) return *code;
  if (kv::NewWindow_Requested(arguments)) {
    if (std::optional<int> code = kv::NewWindow_Main(arguments)) return *code;
    // No running browser took the page: this program becomes the browser.
    arguments = kv::NewWindow_BrowserArguments(arguments);
  }
  if (std::optional<int> code = RunHeadlessMode(arguments)) return *code;
  const std::string program = kv::WindowProgram_Path();
  std::vector<char*> args{const_cast<char*>(program.c_str())};
  for (std::string& a : arguments)
    args.push_back(a.data());
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  std::fprintf(stderr, "kestravon: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return 2;
}

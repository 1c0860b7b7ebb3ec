// Finding the programs and the program directory; see install_layout.h.
#include "platform/install_layout.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#if !defined(KV_INSTALL_BINDIR) || !defined(KV_INSTALL_LIBEXECDIR) || !defined(KV_INSTALL_DATADIR)
#error "the build names the installation's directories relative to its prefix"
#endif

namespace kv::platform {

namespace {

// The installation's directory names relative to its prefix, as the build gives them; a program
// counts as installed only when its own directory ends with the first or second of them.
constexpr std::string_view kBinDir = KV_INSTALL_BINDIR;
constexpr std::string_view kLibexecDir = KV_INSTALL_LIBEXECDIR;
constexpr std::string_view kDataDir = KV_INSTALL_DATADIR;
// The link configuring a build tree makes, beside the programs' folders.
constexpr std::string_view kBuildTreeData = "../data";

// An empty directory becomes "/", and a name already ending in '/' is kept as it is.
std::string WithSlash(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out.push_back('/');
  return out;
}

// Trailing slashes are dropped, but a lone "/" is kept, so the root never becomes empty.
std::string_view WithoutSlash(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/')
    dir.remove_suffix(1);
  return dir;
}

}  // namespace

std::string OwnProgramDirectory() {
  std::error_code error;
  // On Linux, /proc/self/exe is a link to the running executable; an error or an empty target
  // gives the empty result.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return {};
  return WithSlash(self.parent_path().string());
}

std::optional<std::string> InstallPrefix(std::string_view program_dir) {
  const std::string_view dir = WithoutSlash(program_dir);
  for (std::string_view own : {kBinDir, kLibexecDir}) {
    // The name must match whole path components: "/usr/local/bin/" with a bin directory of "bin"
    // gives "/usr/local", while "/opt/xbin" or a bare "bin" matches nothing.
    if (dir.size() > own.size() && dir.ends_with(own) && dir[dir.size() - own.size() - 1] == '/')
      return std::string(dir.substr(0, dir.size() - own.size() - 1));
  }
  return std::nullopt;
}

std::string DataDirectoryFor(std::string_view program_dir) {
  if (std::optional<std::string> prefix = InstallPrefix(program_dir))
    return WithSlash(*prefix + "/" + std::string(kDataDir));
  // A build-tree program reaches the data through the link beside its folder:
  // "build/apps/kestravon/" gives "build/apps/kestravon/../data/".
  return WithSlash(WithSlash(program_dir) + std::string(kBuildTreeData));
}

std::vector<std::string> ProgramCandidates(std::string_view name, std::string_view program_dir) {
  const std::string file(name);
  if (std::optional<std::string> prefix = InstallPrefix(program_dir)) {
    return {*prefix + "/" + std::string(kBinDir) + "/" + file,
            *prefix + "/" + std::string(kLibexecDir) + "/" + file};
  }
  const std::string dir = WithSlash(program_dir);
  // For "kestravon-window" from "build/apps/kestravon/": the same folder first, then
  // "build/apps/kestravon/../kestravon-window/kestravon-window".
  return {dir + file, dir + "../" + file + "/" + file};
}

std::string FindProgram(std::string_view name) {
  const std::string dir = OwnProgramDirectory();
  if (!dir.empty()) {
    for (const std::string& candidate : ProgramCandidates(name, dir)) {
      std::error_code error;
      // The error_code overload keeps a missing candidate from throwing, and the file must also be
      // executable for this user.
      if (std::filesystem::is_regular_file(candidate, error) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
  }
  return std::string(name);
}

}  // namespace kv::platform

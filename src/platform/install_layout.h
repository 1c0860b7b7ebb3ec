// Where the programs and their files are, found from the running program's own
// place, so that an installation works under any prefix and no path of the machine
// that built it is compiled in.
//
// Installed, under a prefix P: kestravon, kestravon-proxy and kestravon-remote in
// P/bin, kestravon-window (which only kestravon runs) in P/libexec/kestravon, the
// program directory (default files, help, pictures) in P/share/kestravon. The names
// of those directories relative to P are the build's; a program knows it is
// installed when its own directory ends with one of the first two.
//
// In the build tree every program sits in build/apps/<folder>/ (kestravon-window
// beside kestravon), and the program directory is the source tree's data/, reached
// through the link build/apps/data that configuring the build makes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// The directory of the running program, with a trailing '/'; empty when the
// system does not say.
std::string OwnProgramDirectory();

// The prefix of an installation whose program sits in `program_dir`, without a
// trailing '/'; nullopt when that is no installed program's directory.
std::optional<std::string> InstallPrefix(std::string_view program_dir);

// The program directory of a program in `program_dir`, with a trailing '/'.
std::string DataDirectoryFor(std::string_view program_dir);

// Where another of the programs, `name`, may be for a program in `program_dir`, in
// the order to try: the installation's bin then libexec directory, or in the build
// tree the same folder then the program's own folder beside it.
std::vector<std::string> ProgramCandidates(std::string_view name, std::string_view program_dir);

// The first of ProgramCandidates(name, OwnProgramDirectory()) that is an executable
// file; `name` itself when none is (a message then names it).
std::string FindProgram(std::string_view name);

}  // namespace kv::platform

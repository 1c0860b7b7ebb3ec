// Whole-file reading and writing with the guarantees every saved file of the program
// needs: reads are capped before they size a buffer; a replaced file is written to a
// temporary file in its own directory, flushed and renamed over the old one, so a
// failed save keeps the old file; a file that must not be overwritten is published
// with link(), which fails when the name exists, so nothing that exists is ever
// truncated. Paths are bytes, as the engine keeps them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv::platform {

enum class FileStatus {
  kOk,
  kMissing,     // no such file (or a directory on the way is missing)
  kUnreadable,  // it exists but cannot be read: permissions, a directory, an I/O error
  kTooLarge,    // larger than the caller's cap
};

struct FileRead {
  FileStatus status = FileStatus::kMissing;
  std::string bytes;  // the whole file when status is kOk
};

// Reads a whole file of at most `max_bytes` bytes.
FileRead ReadWholeFile(const std::string& path, std::size_t max_bytes);

// True when the file exists and can be opened for reading.
bool CanOpenForReading(const std::string& path);

// Replaces (or creates) `path` with `bytes` atomically, keeping the mode of the file
// it replaces (0600 for a new one). Returns 0, or a negative errno value; on failure
// the old file is unchanged and no temporary file is left behind. A symbolic link
// is followed: the file it names is replaced and the link stays. A file without
// any write permission is never replaced (-EACCES), whoever runs the program.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// The steps of a replacement, in order. A test stops a writer between two of them
// (it kills the process there) to show that the file is never missing or cut.
enum class ReplaceStep {
  kTemporaryCreated,  // the temporary file exists, empty
  kPartWritten,       // half of the bytes are in it
  kWritten,           // all of them, flushed and closed
  kRenamed,           // it has replaced the target
};
using ReplaceStepObserver = void (*)(ReplaceStep step);
// Called at each step of every replacement and exclusive creation; null: none.
void SetReplaceStepObserver(ReplaceStepObserver observer);

// Creates `path` holding `bytes`, mode 0600, only when no file of that name exists:
// the name appears complete or not at all. Returns 0, -EEXIST when the name is
// taken, or another negative errno value.
int CreateFileExclusively(const std::string& path, std::string_view bytes);

// Copies `from` to `to` unless `to` exists, the copy writable by its owner whatever
// the source's mode. Returns 0 or a negative errno value (-EEXIST when `to` exists).
int CopyFileIfAbsent(const std::string& from, const std::string& to, std::size_t max_bytes);

// Creates a directory and its missing parents; the directories it creates get
// `mode`. True when the directory exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode);

// The process's current directory, however long; nullopt when it cannot be had (it
// was removed, say).
std::optional<std::string> CurrentDirectory();

}  // namespace kv::platform

// Reading a local file a block at a time, for the loader of "file:" URLs. Only a
// regular file is opened: opening never waits (a FIFO with no writer, or a device,
// would make open() or read() wait for ever), and anything that is not a regular
// file is refused as unreadable.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/files.h"

namespace kv::platform {

class LocalFile {
 public:
  explicit LocalFile(int fd) : fd_(fd) {}
  ~LocalFile();
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  // The size when it was opened.
  std::int64_t Size() const { return size_; }
  // Up to buffer.size() bytes: the count, 0 at the end of the file, -1 on an error.
  long Read(std::span<char> buffer);

 private:
  friend std::unique_ptr<LocalFile> OpenRegularFile(const std::string&, FileStatus*);
  int fd_;
  std::int64_t size_ = 0;
};

// The open file, or null with *status kMissing (no such file) or kUnreadable (no
// permission, or a directory, FIFO, socket or device).
std::unique_ptr<LocalFile> OpenRegularFile(const std::string& path, FileStatus* status);

}  // namespace kv::platform

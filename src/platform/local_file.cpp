// Regular files read a block at a time; see local_file.h.
#include "platform/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kv::platform {

LocalFile::~LocalFile() {
  if (fd_ >= 0) ::close(fd_);
}

long LocalFile::Read(std::span<char> buffer) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

std::unique_ptr<LocalFile> OpenRegularFile(const std::string& path, FileStatus* status) {
  // O_NONBLOCK keeps open() of a FIFO from waiting for a writer; the file type is
  // checked on the descriptor itself, so nothing can be swapped in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *status = errno == ENOENT || errno == ENOTDIR ? FileStatus::kMissing : FileStatus::kUnreadable;
    return nullptr;
  }
  auto file = std::make_unique<LocalFile>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *status = FileStatus::kUnreadable;
    return nullptr;
  }
  file->size_ = info.st_size < 0 ? 0 : static_cast<std::int64_t>(info.st_size);
  *status = FileStatus::kOk;
  return file;
}

}  // namespace kv::platform

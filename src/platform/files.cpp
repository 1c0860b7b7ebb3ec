// Whole-file reads, atomic replacement and exclusive creation; see files.h.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kv::platform {

namespace {

// The file a path names after every symbolic link on the way (a link to a file
// that does not exist yet gives that file's name); the path itself when it is no
// link. Gives up after 40 links, as the system does.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) return path;
    std::string next(target, static_cast<std::size_t>(n));
    if (!next.starts_with('/')) {
      std::size_t slash = path.rfind('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
    }
    path = std::move(next);
  }
  return path;
}

// Closes a descriptor when the scope ends, unless it was released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and says whether the close succeeded (a full disk may show only here).
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : -errno;
  }

 private:
  int fd_;
};

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ReplaceStepObserver step_observer = nullptr;

void Observe(ReplaceStep step) {
  if (step_observer) step_observer(step);
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A temporary file next to `path`, holding `bytes`, flushed to the disk and closed.
// On success `temp` names it and the caller must rename, link or unlink it.
int WriteTemporaryBeside(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string& temp) {
  std::string pattern = DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int raw = ::mkstemp(name.data());
  if (raw < 0) return -errno;
  Fd fd(raw);
  temp.assign(name.data());
  Observe(ReplaceStep::kTemporaryCreated);
  int r = ::fchmod(fd.get(), mode) == 0 ? 0 : -errno;
  const std::size_t half = bytes.size() / 2;
  if (r == 0) r = WriteAll(fd.get(), bytes.substr(0, half));
  if (r == 0) Observe(ReplaceStep::kPartWritten);
  if (r == 0) r = WriteAll(fd.get(), bytes.substr(half));
  if (r == 0 && ::fsync(fd.get()) != 0) r = -errno;
  int closed = fd.close();
  if (r == 0) r = closed;
  if (r != 0) {
    ::unlink(temp.c_str());
  } else {
    Observe(ReplaceStep::kWritten);
  }
  return r;
}

void SyncDirectoryOf(const std::string& path) {
  // Makes the new name itself durable; a failure here loses nothing already written.
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::size_t max_bytes) {
  FileRead result;
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) {
    result.status =
        (errno == ENOENT || errno == ENOTDIR) ? FileStatus::kMissing : FileStatus::kUnreadable;
    return result;
  }
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.status = FileStatus::kUnreadable;
    return result;
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    result.status = FileStatus::kTooLarge;
    return result;
  }
  // The size may change while we read; the cap holds whatever happens.
  std::string bytes;
  char block[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = FileStatus::kUnreadable;
      return result;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      result.status = FileStatus::kTooLarge;
      return result;
    }
    bytes.append(block, static_cast<std::size_t>(n));
  }
  result.status = FileStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

void SetReplaceStepObserver(ReplaceStepObserver observer) {
  step_observer = observer;
}

bool CanOpenForReading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int ReplaceFileAtomically(const std::string& link_or_path, std::string_view bytes) {
  // A symbolic link stays one: the file it names is replaced.
  std::string path = FollowLinks(link_or_path);
  mode_t mode = 0600;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
    // A file nobody may write to is the user's wish that it stay as it is; the
    // rename would replace it all the same (and root could write it anyway).
    if ((mode & 0222) == 0) return -EACCES;
  }
  std::string temp;
  int r = WriteTemporaryBeside(path, bytes, mode, temp);
  if (r != 0) return r;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    r = -errno;
    ::unlink(temp.c_str());
    return r;
  }
  Observe(ReplaceStep::kRenamed);
  SyncDirectoryOf(path);
  return 0;
}

int CreateFileExclusively(const std::string& path, std::string_view bytes) {
  std::string temp;
  int r = WriteTemporaryBeside(path, bytes, 0600, temp);
  if (r != 0) return r;
  // link() refuses an existing name, so a file that appeared meanwhile is kept.
  if (::link(temp.c_str(), path.c_str()) != 0) r = -errno;
  ::unlink(temp.c_str());
  if (r == 0) SyncDirectoryOf(path);
  return r;
}

int CopyFileIfAbsent(const std::string& from, const std::string& to, std::size_t max_bytes) {
  FileRead source = ReadWholeFile(from, max_bytes);
  switch (source.status) {
    case FileStatus::kOk:
      break;
    case FileStatus::kMissing:
      return -ENOENT;
    case FileStatus::kTooLarge:
      return -EFBIG;
    case FileStatus::kUnreadable:
      return -EACCES;
  }
  return CreateFileExclusively(to, source.bytes);
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/')
    trimmed.pop_back();
  auto slash = trimmed.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (!MakeDirectories(trimmed.substr(0, slash), mode)) return false;
  }
  if (::mkdir(trimmed.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  return errno == EEXIST && ::stat(trimmed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kv::platform

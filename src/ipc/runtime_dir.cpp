// The runtime directory, service file names and the peer check; see runtime_dir.h.
#include "ipc/runtime_dir.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

std::string override_dir;

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    c = Fold(c);
  return out;
}

std::uint64_t Fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

const char kHex[] = "0123456789ABCDEF";

std::string resolved_base;  // the configured directory the resolution was for
std::string resolved_dir;   // the directory services live in
std::string last_error;

bool IsPrivateDirectory(const std::string& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Whether `dir` is a private directory of ours, creating it (mode 0700) when it
// does not exist yet.
bool MakeOrFindPrivate(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateDirectory(dir);
}

// The directory services live in, for the configured one: that directory when it
// is ours and private (created if missing); inside a shared or foreign one, a
// private directory of our own, "kestravon-UID"; and when someone else holds that
// name, a fresh private directory beside it, with a word about why.
std::string ResolveRuntimeDirectory(const std::string& base) {
  if (MakeOrFindPrivate(base)) return base;
  std::string own = base + "/kestravon-" + std::to_string(::geteuid());
  if (MakeOrFindPrivate(own)) return own;
  struct stat st {};
  if (::lstat(own.c_str(), &st) != 0 && errno != EEXIST) {
    return own;  // cannot be made at all: Ipc_EnsureRuntimeDirectory says why
  }
  std::string pattern = own + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return own;
  std::fprintf(stderr,
               "kestravon: %s is not a private directory of this user (someone else may have "
               "made it); services live in %s instead\n",
               own.c_str(), pattern.c_str());
  return pattern;
}

}  // namespace

void Ipc_SetRuntimeDirectory(std::string path) {
  override_dir = std::move(path);
  resolved_dir.clear();  // resolved afresh, also for the same name
}

std::string Ipc_ConfiguredRuntimeDirectory() {
  if (!override_dir.empty()) return override_dir;
  if (const char* dir = std::getenv("KESTRAVON_RUNTIME_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    return std::string(xdg) + "/kestravon";
  }
  return "/tmp";
}

std::string Ipc_RuntimeDirectory() {
  std::string base = Ipc_ConfiguredRuntimeDirectory();
  if (resolved_base != base || resolved_dir.empty()) {
    resolved_base = base;
    resolved_dir = ResolveRuntimeDirectory(base);
  }
  return resolved_dir;
}

std::string Ipc_LastError() {
  return last_error;
}

void Ipc_SetLastError(std::string text) {
  last_error = std::move(text);
}

bool Ipc_EnsureRuntimeDirectory() {
  std::string dir = Ipc_RuntimeDirectory();
  if (!IsPrivateDirectory(dir)) {
    // Never made private by force: a directory we did not create is not ours to
    // change (a shared one would lose its sticky bit).
    last_error = dir + " is not a private directory of this user";
    std::fprintf(stderr, "kestravon: %s\n", last_error.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> Ipc_ServicePath(std::string_view service) {
  if (service.empty() || service.size() > kIpcMaxServiceName) return std::nullopt;
  std::string folded = Folded(service);
  std::string file;
  for (char c : folded) {
    if (Plain(c)) {
      file.push_back(c);
    } else {
      unsigned char b = static_cast<unsigned char>(c);
      file.push_back('%');
      file.push_back(kHex[b >> 4]);
      file.push_back(kHex[b & 15]);
    }
  }
  std::string dir = Ipc_RuntimeDirectory();
  std::string path = dir + "/" + file + ".sock";
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    std::uint64_t h = Fnv1a(folded);
    std::string hashed = "~";
    for (int shift = 60; shift >= 0; shift -= 4)
      hashed.push_back(kHex[(h >> shift) & 15]);
    path = dir + "/" + hashed + ".sock";
  }
  return path;
}

std::optional<std::string> Ipc_ServiceFromFileName(std::string_view file_name) {
  constexpr std::string_view kSuffix = ".sock";
  if (file_name.size() <= kSuffix.size() || !file_name.ends_with(kSuffix)) return std::nullopt;
  file_name.remove_suffix(kSuffix.size());
  std::string name;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    char c = file_name[i];
    if (Plain(c)) {
      name.push_back(c);
    } else if (c == '%' && i + 2 < file_name.size() && HexValue(file_name[i + 1]) >= 0 &&
               HexValue(file_name[i + 2]) >= 0) {
      name.push_back(
          static_cast<char>(HexValue(file_name[i + 1]) * 16 + HexValue(file_name[i + 2])));
      i += 2;
    } else {
      return std::nullopt;  // "~" (hashed) or a file that is not ours
    }
  }
  return name;
}

int Ipc_ConnectToService(std::string_view service) {
  auto path = Ipc_ServicePath(service);
  if (!path) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path->c_str(), path->size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A Unix-domain connect completes at once or fails at once (EAGAIN: the server's
  // backlog is full, which counts as not there).
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  if (!Ipc_PeerAllowed(fd)) {
    std::fprintf(stderr, "kestravon: service %s is run by another user; not used\n", path->c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<uid_t> Ipc_PeerUid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) {
    return std::nullopt;
  }
  return cred.uid;
}

bool Ipc_PeerUidAllowed(std::optional<uid_t> peer, uid_t self) {
  return peer.has_value() && *peer == self;
}

bool Ipc_PeerAllowed(int fd) {
  return Ipc_PeerUidAllowed(Ipc_PeerUid(fd), ::geteuid());
}

}  // namespace kv

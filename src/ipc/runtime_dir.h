// Where services live: the per-user runtime directory, the socket file of a
// service name, and the check that a peer runs as the same user.
//
// The directory is $KESTRAVON_RUNTIME_DIR, else $XDG_RUNTIME_DIR/kestravon, else
// /tmp/kestravon-<uid> (see Ipc_RuntimeDirectory for shared and foreign ones). It is
// created with mode 0700 and used only when it is a real directory owned by this
// user that nobody else may enter. Service names are
// matched without regard to ASCII case: the file name is the folded name with
// every byte other than a-z, 0-9, '-' and '_' written as %XX, plus ".sock". A name
// whose file name would not fit a socket address gets "~" and a hash instead; the
// handshake carries the full name, so two names that share a hash are still told
// apart.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::size_t kIpcMaxServiceName = 255;

// Overrides the directory (tests, and programs told where to look); empty restores
// the rule above.
void Ipc_SetRuntimeDirectory(std::string path);
// The directory as configured (the override, else the rule above, with the system's
// temporary directory as the last resort).
std::string Ipc_ConfiguredRuntimeDirectory();
// The directory services live in: the configured one when it is a private
// directory of this user (made, mode 0700, when missing). A directory that is
// shared or another user's is never changed: a private directory "kestravon-UID"
// is made inside it, and when another user holds that name, a fresh private
// directory beside it (said on standard error). Resolved once per configured
// directory.
std::string Ipc_RuntimeDirectory();
// Checks that the directory is private and this user's. Returns false (after
// logging the reason to standard error) when it is not; it never changes a mode.
bool Ipc_EnsureRuntimeDirectory();
// Why the last registration or directory check failed, for a start-up message.
std::string Ipc_LastError();
void Ipc_SetLastError(std::string text);

// The socket file of a service, or nullopt for an empty or over-long name.
std::optional<std::string> Ipc_ServicePath(std::string_view service);
// The service name a socket file stands for, or nullopt for a hashed or foreign
// file name.
std::optional<std::string> Ipc_ServiceFromFileName(std::string_view file_name);

// A connected, non-blocking socket to the service's server, or -1 when nobody
// listens there or the listener is not of this user.
int Ipc_ConnectToService(std::string_view service);

// The user id of the process at the other end of a Unix-domain socket.
std::optional<uid_t> Ipc_PeerUid(int fd);
// Only a peer of the same user may talk to us, root included.
bool Ipc_PeerUidAllowed(std::optional<uid_t> peer, uid_t self);
bool Ipc_PeerAllowed(int fd);

}  // namespace kv

// Error code mapping; see wsa_errors.h.
#include "net/wsa_errors.h"

#include <netdb.h>

#include <cerrno>

#include "net/socket_table.h"

namespace kv {

// Several errno values share one code, so callers compare against a single set in every binding.
int Net_ErrnoToWsa(int err) {
  switch (err) {
    case 0:
      return 0;
    case EINTR:
      return WSAEINTR;
    case EBADF:
      return WSAEBADF;
    // Both EACCES and EPERM report WSAEACCES.
    case EACCES:
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    // The per-process limit (EMFILE) and the system-wide limit (ENFILE) both report WSAEMFILE.
    case EMFILE:
    case ENFILE:
      return WSAEMFILE;
    // A non-blocking connect under way is reported the way the socket library of
    // the table reports it, as "would block".
    case EAGAIN:
    // EAGAIN, which a non-blocking recv or send answers when no data or buffer space is ready,
    // joins it here.
    case EINPROGRESS:
      return WSAEWOULDBLOCK;
    case EALREADY:
      return WSAEALREADY;
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EDESTADDRREQ:
      return WSAEDESTADDRREQ;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EPROTOTYPE:
      return WSAEPROTOTYPE;
    case ENOPROTOOPT:
      return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
      return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP:
      return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETRESET:
      return WSAENETRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
      return WSAECONNRESET;
    case ENOBUFS:
    // Running out of memory is reported as running out of buffers.
    case ENOMEM:
      return WSAENOBUFS;
    case EISCONN:
      return WSAEISCONN;
    case ENOTCONN:
      return WSAENOTCONN;
    // Writing to a connection whose peer has closed (EPIPE) counts as a shutdown.
    case EPIPE:
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    // Any unlisted errno still yields a code from the table, never a raw errno.
    default:
      return WSAEINVAL;
  }
}

// getaddrinfo reports EAI_* codes, not errno values. 0 means success.
int Net_LookupErrorToWsa(int gai_error) {
  switch (gai_error) {
    case 0:
      return 0;
    case EAI_AGAIN:
      return WSATRY_AGAIN;
    case EAI_NONAME:
      return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    // This case exists only where the system headers define EAI_NODATA.
    case EAI_NODATA:
      return WSANO_DATA;
#endif
    case EAI_MEMORY:
      return WSAENOBUFS;
    // Codes such as EAI_FAIL or EAI_SYSTEM become a permanent failure. The errno detail of
    // EAI_SYSTEM is not consulted.
    default:
      return WSANO_RECOVERY;
  }
}

}  // namespace kv

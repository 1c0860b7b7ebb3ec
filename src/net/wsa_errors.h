// The error codes of the socket table, from the operating system's errno values
// and look-up failures, so that callers test one set of codes in every binding.
#pragma once

namespace kv {

// An errno value as the socket library's code (WSAE...); unknown values become
// WSAEINVAL, 0 stays 0.
int Net_ErrnoToWsa(int err);
// A getaddrinfo() failure as WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or
// WSANO_DATA.
int Net_LookupErrorToWsa(int gai_error);

}  // namespace kv

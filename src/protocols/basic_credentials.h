// A user name and password as an "Authorization: Basic ..." field carries them
// (base64 of "user:password"): how the browser hands the answer of its login
// dialog to the proxy server for an FTP login, and how the server reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct BasicCredentials {
  std::string user;
  std::string password;
};

// "Basic " and the base64 of "user:password".
std::string Basic_Encode(std::string_view user, std::string_view password);
// The credentials of a field value; nullopt when it is not a well-formed Basic one.
// The user name ends at the first ':'.
std::optional<BasicCredentials> Basic_Decode(std::string_view value);

}  // namespace kv

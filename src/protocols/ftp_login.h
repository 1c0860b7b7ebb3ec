// FTP logins on the browser's side. The proxy server logs in to FTP servers; when
// a server refuses the login or wants a password the address does not give, the
// proxy answers with a login question (a 401 whose realm names the server and
// whose "FTP-Login" field says "refused" or "password"). The HTTP client then
// asks its user once with the login dialog and repeats the request with the
// answer in an Authorization field. Answers are kept in memory for the rest of the
// run, per host, port and the user the address names, and sent with later
// requests to the same server. A password never goes into an address, the
// history, a title or a log: only into that field, to the proxy server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocols/basic_credentials.h"

namespace kv {

struct BrowserWindow;
struct HttpLoad;

inline constexpr std::string_view kFtpLoginField = "FTP-Login";

// Where a login answer is kept: the address's host (without case) and port, and
// the user name it gives ("" when none).
struct FtpLoginKey {
  std::string host;
  std::uint16_t port = 21;
  std::string user;
  bool operator<(const FtpLoginKey& other) const;
};

// The key of an "ftp:" address; nullopt for any other.
std::optional<FtpLoginKey> FtpLogin_KeyOf(std::string_view url);
void FtpLogin_Remember(const FtpLoginKey& key, BasicCredentials credentials);
std::optional<BasicCredentials> FtpLogin_Recall(const FtpLoginKey& key);
void FtpLogin_Forget(const FtpLoginKey& key);
void FtpLogin_ForgetAll();

// For the HTTP client. Before a request for an ftp address goes to the proxy:
// adds the login kept for it, unless the address carries its own password.
void FtpLogin_Authorize(HttpLoad& d);
// Whether a response is the proxy's login question for an ftp address.
bool FtpLogin_IsQuestion(const HttpLoad& d);
// Asks the user (once per question); returns the state that reads the answer, or
// ends the load when this load's own answer was refused already.
int FtpLogin_Ask(BrowserWindow* window, HttpLoad& d);
// The dialog has closed: Cancel ends the load quietly, an answer is kept and the
// request goes again with it.
int FtpLogin_Answered(BrowserWindow* window, HttpLoad& d);

}  // namespace kv

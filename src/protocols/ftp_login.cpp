// FTP logins on the browser's side; see ftp_login.h.
#include "protocols/ftp_login.h"

#include <map>
#include <tuple>

#include "access/load_request.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "core/str.h"
#include "protocols/http_load_state.h"
#include "ui/login_prompt.h"

namespace kv {

namespace {

// The kept logins live for the rest of the run in one map, ordered by FtpLoginKey::operator<; only
// Remember, Forget and ForgetAll change it.
std::map<FtpLoginKey, BasicCredentials>& Kept() {
  static std::map<FtpLoginKey, BasicCredentials> kept;
  return kept;
}

// ASCII letters only; other bytes are left as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Unescaped(std::string_view s) {
  std::string text(s);
  return Url_Unescape(text);
}

// Whether the address gives a password of its own ("user:password@").
bool AddressHasPassword(std::string_view url) {
  // The host part as Url_Resolve gives it still carries the user information. So the password test
  // looks only before the last '@'. "ann:pw@host" gives at 6 and "ann:pw", which holds a colon, so
  // true. "ann@host:21" gives "ann", so false: the port's colon is not counted.
  std::string host = Url_Resolve(url, "", URL_HOST);
  std::size_t at = host.rfind('@');
  return at != std::string::npos && host.substr(0, at).find(':') != std::string::npos;
}

// The first field whose name matches without regard to case gets the new value, and its raw form
// and parameters are cleared so that nothing of the old value stays with it. A new field is
// appended only when there is none.
void SetAuthorization(HttpMessage& message, const BasicCredentials& login) {
  std::string value = Basic_Encode(login.user, login.password);
  for (HttpHeader& header : message.headers) {
    if (Str_EqualNoCase(header.name, "Authorization")) {
      header.value = value;
      header.raw.reset();
      header.params.clear();
      return;
    }
  }
  Http_AppendHeader(message, "Authorization", value);
}

// Null when no response has come yet or it has no "FTP-Login" field.
const HttpHeader* LoginField(const HttpLoad& d) {
  return d.response ? Http_FindHeader(*d.response, kFtpLoginField) : nullptr;
}

std::string LoginName(const FtpLoginKey& key) {
  return key.user.empty() ? std::string("anonymous") : key.user;
}

}  // namespace

// Host first, then port, then user. Hosts arrive lowered by FtpLogin_KeyOf, so "Host" and "host"
// give one entry.
bool FtpLoginKey::operator<(const FtpLoginKey& other) const {
  return std::tie(host, port, user) < std::tie(other.host, other.port, other.user);
}

// Only the user name goes into the key; the password after ':' is dropped. The '@' is searched
// from the right, so a '@' inside the user information stays part of the user.
std::optional<FtpLoginKey> FtpLogin_KeyOf(std::string_view url) {
  UrlParts parts = Url_Split(url);
  if (!parts.access || !Str_EqualNoCase(*parts.access, "ftp") || !parts.host) return std::nullopt;
  std::string_view host = *parts.host;
  FtpLoginKey key;
  if (std::size_t at = host.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = host.substr(0, at);
    key.user = Unescaped(userinfo.substr(0, userinfo.find(':')));
    host.remove_prefix(at + 1);
  }
  std::size_t colon = Url_PortColon(host);
  if (colon != std::string_view::npos) {
    unsigned port = 0;
    // Checking the value before each further digit keeps the multiplication inside unsigned.
    for (char c : host.substr(colon + 1)) {
      if (c < '0' || c > '9' || port > 65535) return std::nullopt;
      port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port > 0 && port <= 65535) key.port = static_cast<std::uint16_t>(port);
    host = host.substr(0, colon);
  }
  // Lowered here so that two spellings of one host share their kept login.
  key.host = Lower(host);
  return key;
}

void FtpLogin_Remember(const FtpLoginKey& key, BasicCredentials credentials) {
  // Overwrites any login kept under the same key.
  Kept()[key] = std::move(credentials);
}

std::optional<BasicCredentials> FtpLogin_Recall(const FtpLoginKey& key) {
  auto it = Kept().find(key);
  if (it == Kept().end()) return std::nullopt;
  return it->second;
}

void FtpLogin_Forget(const FtpLoginKey& key) {
  Kept().erase(key);
}

void FtpLogin_ForgetAll() {
  Kept().clear();
}

void FtpLogin_Authorize(HttpLoad& d) {
  // Reset first, so a later refusal is judged by this send alone.
  d.ftp_login = HttpLoad::FtpLoginUse::kNone;
  if (!d.request || !d.request->url || !d.request_message || !d.request_message->via_proxy) return;
  const std::string& url = d.request->url->current;
  std::optional<FtpLoginKey> key = FtpLogin_KeyOf(url);
  // An address with its own password is sent as it is: that password, not a kept one, is what the
  // proxy should use.
  if (!key || AddressHasPassword(url)) return;
  if (std::optional<BasicCredentials> kept = FtpLogin_Recall(*key)) {
    SetAuthorization(*d.request_message, *kept);
    // kKept lets FtpLogin_Ask forget this login when the server refuses it.
    d.ftp_login = HttpLoad::FtpLoginUse::kKept;
  }
}

bool FtpLogin_IsQuestion(const HttpLoad& d) {
  return d.request && d.request->url && d.request_message && d.request_message->via_proxy &&
         FtpLogin_KeyOf(d.request->url->current) && LoginField(d) != nullptr;
}

int FtpLogin_Ask(BrowserWindow* window, HttpLoad& d) {
  const std::string url = d.request->url->current;
  FtpLoginKey key = *FtpLogin_KeyOf(url);
  const HttpHeader* field = LoginField(d);
  // "password" means the server took the user and wants a password. Any other value, or none, is
  // treated as a refusal.
  const bool password_wanted = field && field->value && Str_EqualNoCase(*field->value, "password");
  Http_CloseConnection(d);
  // kAnswered is set only by FtpLogin_Answered, so this is the second refusal within one load.
  if (d.ftp_login == HttpLoad::FtpLoginUse::kAnswered) {
    // The answer the user just gave was refused too: asking again would only go
    // round in circles.
    if (!(d.request->flags & kLoadQuiet)) {
      Error_Report(window, kMsgText,
                   Message_Format(Http_TextOf(HttpText::kFtpLoginFailed), {d.ftp_login_name}));
    }
    return Http_Finish(window, d, kLoadFailedReported);
  }
  // A kept login that was refused is dropped so that later requests do not send it again.
  if (d.ftp_login == HttpLoad::FtpLoginUse::kKept) FtpLogin_Forget(key);
  // A user named by the address is asked only for a password: when the server
  // wants one, and when the address's own password was refused.
  d.ftp_password_only = !key.user.empty() && (password_wanted || AddressHasPassword(url));
  std::string message =
      password_wanted && !key.user.empty()
          ? Message_Format(Http_TextOf(HttpText::kFtpPasswordFor), {key.user})
          : Message_Format(Http_TextOf(HttpText::kFtpLoginFailed), {LoginName(key)});
  d.ftp_question = Login_Ask(window, std::move(message), d.ftp_password_only);
  // An answer that is present but not given, while no prompter exists, means nobody was asked.
  if (d.ftp_question->answer && !d.ftp_question->answer->given && !Login_HasPrompter()) {
    // Nobody to ask (a program without dialogs): say why the load ends.
    d.ftp_question.reset();
    if (!(d.request->flags & kLoadQuiet)) {
      Error_Report(window, kMsgText,
                   Message_Format(Http_TextOf(HttpText::kFtpLoginFailed), {LoginName(key)}));
    }
    return Http_Finish(window, d, kLoadFailedReported);
  }
  // The load waits in kHttpAfterLogin until the dialog closes; FtpLogin_Answered reads the answer
  // then.
  return kHttpAfterLogin;
}

int FtpLogin_Answered(BrowserWindow* window, HttpLoad& d) {
  // Moved out, so the load no longer holds the question whatever happens next.
  std::shared_ptr<LoginRequest> question = std::move(d.ftp_question);
  if (!question || !question->answer || !question->answer->given) {
    // Cancel: the user knows why the page did not come.
    return Http_Finish(window, d, kLoadHandled);
  }
  FtpLoginKey key = *FtpLogin_KeyOf(d.request->url->current);
  BasicCredentials login;
  // In password-only mode the dialog gave no name, so the user the address named is used.
  login.user = d.ftp_password_only ? key.user : question->answer->user;
  login.password = question->answer->password;
  // Kept for the failure message, should this answer be refused too.
  d.ftp_login_name = login.user.empty() ? std::string("anonymous") : login.user;
  SetAuthorization(*d.request_message, login);
  FtpLogin_Remember(key, std::move(login));
  d.ftp_login = HttpLoad::FtpLoginUse::kAnswered;
  return Http_SendAgain(window, d);
}

}  // namespace kv

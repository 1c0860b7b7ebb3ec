// Reading an "ftp:" request: what goes into a command is unescaped and refused
// when it could end the command; the transfer type and the login it names.
#include "protocols/ftp_request.h"

#include <gtest/gtest.h>

#include "protocols/basic_credentials.h"

namespace kv {
namespace {

// Each case puts a CR, LF or NUL into one input (percent-escaped in the path or user info, raw
// inside a Basic answer) or gives an answer that does not decode at all. Each must yield no
// request and a non-empty error, because such a byte would end the FTP command it lands in.
TEST(FtpRequestTest, NothingThatCouldEndACommandGetsThrough) {
  struct Case {
    const char* name;
    const char* userinfo;
    const char* path;
    // Either nullopt, meaning no answer was given, or the whole answer value including its "Basic
    // " scheme word, as Basic_Encode builds it.
    std::optional<std::string> authorization;
  };
  const Case cases[] = {
      {"CR LF in the path", "", "/a%0D%0ADELE%20x", std::nullopt},
      {"a lone LF in the path", "", "/a%0aRMD%20x", std::nullopt},
      {"NUL in the path", "", "/a%00b", std::nullopt},
      {"CR LF in the user name", "bob%0D%0APASS%20x", "/", std::nullopt},
      {"NUL in the password", "bob:se%00cret", "/", std::nullopt},
      {"CR LF in the login answer", "", "/", Basic_Encode("bob\r\nDELE x", "pw")},
      {"LF in the answered password", "", "/", Basic_Encode("bob", "pw\nDELE x")},
      {"a login answer that is not base64", "", "/", "Basic !!!"},
  };
  for (const Case& c : cases) {
    // Host "h" and port 21 stay fixed so only the user info, path and answer vary. The ternary
    // turns the owned optional string into an optional view of it, which stays valid because c
    // outlives the call.
    FtpRequestResult r = Ftp_ParseRequest(
        "h", 21, c.userinfo, c.path,
        c.authorization ? std::optional<std::string_view>(*c.authorization) : std::nullopt);
    EXPECT_FALSE(r.request) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
}

TEST(FtpRequestTest, PathTypeAndLogin) {
  struct Case {
    const char* name;
    const char* userinfo;
    const char* path;
    std::optional<std::string> authorization;
    // path_out is the unescaped path a command would carry; url_path keeps the escapes but loses a
    // trailing ";type=" suffix; user is "" when nobody is named.
    std::string path_out, url_path, user;
    // nullopt when no password was given, which is distinct from an empty one.
    std::optional<std::string> password;
    FtpTransfer transfer;
    // True only when the login came from an authorization answer rather than from the address.
    bool answered;
  };
  const Case cases[] = {
      {"anonymous", "", "/pub/a%20b.txt", std::nullopt, "/pub/a b.txt", "/pub/a%20b.txt", "",
       std::nullopt, FtpTransfer::kBinary, false},
      {"a '%' without two hex digits stays", "", "/100%", std::nullopt, "/100%", "/100%", "",
       std::nullopt, FtpTransfer::kBinary, false},
      {"ASCII asked for", "", "/notes.txt;type=A", std::nullopt, "/notes.txt", "/notes.txt", "",
       std::nullopt, FtpTransfer::kAscii, false},
      {"a listing asked for", "", "/pub;type=d", std::nullopt, "/pub", "/pub", "", std::nullopt,
       FtpTransfer::kListing, false},
      {"a ';' elsewhere is part of the name", "", "/a;type=d/b", std::nullopt, "/a;type=d/b",
       "/a;type=d/b", "", std::nullopt, FtpTransfer::kBinary, false},
      {"user and password from the address", "b%40x:p%3Aw", "/", std::nullopt, "/", "/", "b@x",
       "p:w", FtpTransfer::kBinary, false},
      {"a user without password", "bob", "/", std::nullopt, "/", "/", "bob", std::nullopt,
       FtpTransfer::kBinary, false},
      {"the login answer wins over the address", "bob:old", "/", Basic_Encode("alice", "new:pw"),
       "/", "/", "alice", "new:pw", FtpTransfer::kBinary, true},
      {"an answer without a name is anonymous", "", "/", Basic_Encode("", "me@"), "/", "/",
       "anonymous", "me@", FtpTransfer::kBinary, true},
      {"an empty path is the root", "", "", std::nullopt, "/", "/", "", std::nullopt,
       FtpTransfer::kBinary, false},
  };
  for (const Case& c : cases) {
    FtpRequestResult r = Ftp_ParseRequest(
        "h", 21, c.userinfo, c.path,
        c.authorization ? std::optional<std::string_view>(*c.authorization) : std::nullopt);
    // ASSERT rather than EXPECT because the following lines dereference r.request; printing the
    // error shows why a case was refused.
    ASSERT_TRUE(r.request) << c.name << ": " << r.error;
    // For "/pub;type=d" the suffix is removed and the transfer becomes kListing. In "/a;type=d/b"
    // the suffix is not at the end, so it stays in the name and the transfer stays binary.
    EXPECT_EQ(r.request->path, c.path_out) << c.name;
    EXPECT_EQ(r.request->url_path, c.url_path) << c.name;
    // In "the login answer wins" the address names bob:old but the answer carries alice and
    // new:pw, so user, password and answered all follow the answer.
    EXPECT_EQ(r.request->user, c.user) << c.name;
    EXPECT_EQ(r.request->password, c.password) << c.name;
    EXPECT_EQ(r.request->transfer, c.transfer) << c.name;
    EXPECT_EQ(r.request->answered, c.answered) << c.name;
  }
}

// A password holding colons must come back whole. With ":p:w" appended, the users of length 0 to 3
// give 4, 5, 6 and 7 bytes to encode, so every base64 padding length is covered; the last user
// holds bytes above 0x7f.
TEST(BasicCredentialsTest, RoundTripAndMalformedValues) {
  EXPECT_EQ(Basic_Encode("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  for (std::string user : {"", "a", "ab", "abc", "\xff\xfe"}) {
    auto back = Basic_Decode(Basic_Encode(user, "p:w"));
    ASSERT_TRUE(back) << user;
    EXPECT_EQ(back->user, user);
    EXPECT_EQ(back->password, "p:w");
  }
  // Refused in turn: another scheme, no encoded part, a length that is not a multiple of four, '='
  // before the end, only padding, and a value whose decoding has no colon.
  for (const char* bad : {"Digest QWxh", "Basic", "Basic QWx", "Basic QW=x",
                          "Basic ====", "Basic YWJj" /* no colon */}) {
    EXPECT_FALSE(Basic_Decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace kv

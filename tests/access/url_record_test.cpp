// The URL record of a load and the proxy decision.
#include <gtest/gtest.h>

#include "access/proxy.h"
#include "access/url_record.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

TEST(UrlRecordTest, TheFirstHashStartsTheAnchorAndAddressesNeverHoldOne) {
  auto record = UrlRecord_New("http://h/p?q#a#b");
  EXPECT_EQ(record->address, "http://h/p?q");
  EXPECT_EQ(record->current, "http://h/p?q");
  EXPECT_EQ(record->first_anchor, std::optional<std::string>("a"));
  EXPECT_EQ(record->anchor, std::optional<std::string>("a"));

  auto plain = UrlRecord_New("http://h/p");
  EXPECT_EQ(plain->address, "http://h/p");
  EXPECT_FALSE(plain->first_anchor);
  EXPECT_FALSE(plain->anchor);
}

TEST(UrlRecordTest, ARedirectKeepsTheAnchorAskedFor) {
  auto record = UrlRecord_New("http://h/p#top");
  UrlRecord_SetCurrent(*record, "http://g/q");
  EXPECT_EQ(record->address, "http://h/p");
  EXPECT_EQ(record->current, "http://g/q");
  EXPECT_EQ(record->anchor, std::optional<std::string>("top"));

  UrlRecord_SetCurrent(*record, "http://g/r#moved");
  EXPECT_EQ(record->current, "http://g/r");
  EXPECT_EQ(record->anchor, std::optional<std::string>("moved"));

  UrlRecord_SetCurrent(*record, "http://g/s");
  EXPECT_EQ(record->anchor, std::optional<std::string>("top"));
}

class ProxyTest : public ::testing::Test {
 protected:
  ProxyTest() { Prefs().proxy = "http://proxy.local:8080/"; }
  test::PrefsGuard guard;
};

TEST_F(ProxyTest, OnlyHttpFtpAndGopherGoThroughTheProxy) {
  struct Case {
    const char* url;
    bool proxied;
  };
  const Case cases[] = {
      {"http://h/", true},     {"HTTP://h/", true},      {"ftp://h/f", true},
      {"gopher://h/", true},   {"file:///tmp/x", false}, {"g:x", false},
      {"ht://h/", false},      {"https://h/", false},    {"httpx://h/", false},
      {"search?q=a:b", false}, {"relative.html", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Url_UseProxy(c.url), c.proxied) << c.url;

  Prefs().proxy.clear();
  EXPECT_FALSE(Url_UseProxy("http://h/"));
}

TEST_F(ProxyTest, TheNoProxyListExemptsHostSuffixesAndPorts) {
  Prefs().no_proxy = "example.com, .corp:8080\t:70,,[::1]:8080";
  struct Case {
    const char* url;
    bool proxied;
  };
  const Case cases[] = {
      {"http://www.example.com/", false},
      {"http://WWW.EXAMPLE.COM/", false},
      {"ftp://example.com/f", false},
      {"http://example.com.evil.net/", true},
      {"http://example.com@evil.net/", true},  // the user name is not the host
      {"http://x.corp:8080/", false},
      {"http://x.corp/", true},
      {"http://x.corp:80/", true},
      {"gopher://any.host/", false},  // ":70" matches every host on port 70
      {"http://any.host:70/", false},
      {"http://any.host/", true},
      {"http://[::1]:8080/", false},  // an IPv6 address's colons are not a port's
      {"http://[::1]/", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Url_UseProxy(c.url), c.proxied) << c.url;
  auto record = UrlRecord_New("http://www.example.com/#a");
  EXPECT_FALSE(record->use_proxy);
  UrlRecord_SetCurrent(*record, "http://elsewhere/");
  EXPECT_TRUE(record->use_proxy);
}

TEST_F(ProxyTest, AListOfSeparatorsExemptsNothing) {
  Prefs().no_proxy = " , ,\t";
  EXPECT_TRUE(Url_UseProxy("http://h/"));
  EXPECT_FALSE(Url_NoProxy("http://h/"));
}

}  // namespace
}  // namespace kv

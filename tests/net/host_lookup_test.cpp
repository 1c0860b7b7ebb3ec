// Host look-up and its cache, against a scripted socket table.
#include "net/host_lookup.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/hidden_window.h"
#include "core/messages.h"
#include "net/net_test_support.h"
#include "net/scripted_table.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

std::uint32_t A(int last) {
  return static_cast<std::uint32_t>(10) | static_cast<std::uint32_t>(last) << 24;  // 10.0.0.last
}

class HostLookupTest : public test::NetTest {
 protected:
  // Binds the scripted table and records each error report as its message pair and first text. The
  // destructor removes the hook, so it never calls into a destroyed fixture.
  HostLookupTest() {
    Net_BindTable(test::ScriptedTable());
    Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view first, std::string_view) {
      reports.push_back({pair, std::string(first)});
    });
  }
  ~HostLookupTest() override { Error_SetReportHook(nullptr); }

  struct Outcome {
    HostAddressList list;
    // 1234 stands for the caller's own port, which a host with no port part must leave as it is.
    // Result 99 shows whether the look-up wrote a result at all.
    std::uint16_t port = 1234;
    int result = 99;
  };

  // Starts a look-up of `host` on a thread of its own.
  AsyncThread* Lookup(const std::string& host, Outcome* out) {
    auto r = std::make_unique<HostLookupRequest>();
    r->list = &out->list;
    r->port = &out->port;
    r->host = host;
    r->result = &out->result;
    // Runs until idle. A name that needs the resolver stops here with its request recorded in the
    // script, waiting for CompleteLookup.
    AsyncThread* t = Start(HostLookup, std::move(r));
    RunUntilIdle();
    return t;
  }
  // Looks `host` up and answers its look-up (if one is made) with `address`.
  Outcome LookupAnswered(const std::string& host, std::uint32_t address) {
    Outcome out;
    // Only a request made by this call is answered. A cached or numeric host adds none, so
    // `before` both detects a new request and indexes it.
    std::size_t before = test::TheScript().async.size();
    Lookup(host, &out);
    if (test::TheScript().async.size() > before) {
      test::CompleteLookup(before, {address});
      RunUntilIdle();
    }
    return out;
  }
  // Counts the names passed to the resolver, as the script recorded them.
  std::size_t LookupsMade() const { return test::TheScript().lookups.size(); }

  std::vector<std::pair<int, std::string>> reports;
};

// An IPv6 literal comes in brackets, as in a URL, with the port after them.
TEST_F(HostLookupTest, AnIpv6LiteralNeedsNoLookUpAndTakesItsPort) {
  // A bracket left open, anything but a colon after it, a non-numeric address inside or a port
  // above 65535 makes the look-up fail. An empty port after the colon is allowed.
  struct Case {
    const char* host;
    int result;
    int port;  // 0: left as it was
  } cases[] = {
      {"[::1]:8080", 0, 8080}, {"[::1]", 0, 0},      {"[2001:db8::1]:", 0, 0}, {"[::1", -1, 0},
      {"[::1]8080", -1, 0},    {"[host]:80", -1, 0}, {"[::1]:99999", -1, 0},
  };
  for (const auto& c : cases) {
    Outcome out;
    out.port = 7;
    Lookup(c.host, &out);
    EXPECT_EQ(out.result, c.result) << c.host;
    EXPECT_EQ(out.port, c.port ? Sock_Htons(static_cast<std::uint16_t>(c.port)) : 7) << c.host;
    if (c.result == 0) {
      EXPECT_EQ(out.list.count, 1) << c.host;
      EXPECT_EQ(out.list.addresses[0].family, NET_AF_INET6) << c.host;
    }
  }
  EXPECT_EQ(LookupsMade(), 0u);
}

TEST_F(HostLookupTest, ADottedAddressNeedsNoLookUpAndTakesItsPort) {
  Outcome out;
  Lookup("127.0.0.1:8080", &out);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.list.count, 1);
  EXPECT_EQ(out.list.preferred, 0);
  // These are the bytes 127, 0, 0, 1 in memory order, read as a little-endian word.
  EXPECT_EQ(out.list.addresses[0], 0x0100007fu);
  EXPECT_EQ(out.port, Sock_Htons(8080));
  EXPECT_EQ(LookupsMade(), 0u);
  // A numeric address never touches the cache, so no entry has a use stamp.
  for (const auto& e : HostCache_Entries())
    EXPECT_EQ(e.last_used, 0u);
  // The look-up finished within the call, leaving no thread waiting.
  EXPECT_FALSE(Async_AnyThreads());
}

TEST_F(HostLookupTest, ThePortPartIsReadOnlyWhenItIsAPortNumber) {
  // The port is read as strtol reads it, leading digits only. Text without leading digits leaves
  // the caller's port, and a value above 65535 refuses the whole host. ':80' stores port 80 yet
  // fails, having no name.
  struct Case {
    const char* host;
    int result;
    std::optional<std::uint16_t> port;  // nullopt: the caller's own stays
  } cases[] = {
      {"10.0.0.1:http", 0, std::nullopt},    // not digits
      {"10.0.0.1:", 0, std::nullopt},        // nothing after the colon
      {"10.0.0.1:80abc", 0, 80},             // leading digits, as strtol reads them
      {"10.0.0.1:65535", 0, 65535},          // the largest port
      {"10.0.0.1:65536", -1, std::nullopt},  // no such port: refused
      {"10.0.0.1:99999999999999999999", -1, std::nullopt},
      {"", -1, std::nullopt},
      {":80", -1, 80},  // no name to look up
  };
  for (const auto& c : cases) {
    Outcome out;
    Lookup(c.host, &out);
    EXPECT_EQ(out.result, c.result) << c.host;
    EXPECT_EQ(out.port, c.port ? Sock_Htons(*c.port) : 1234) << c.host;
  }
  EXPECT_EQ(LookupsMade(), 0u);
}

TEST_F(HostLookupTest, TenHostsAreCachedAndTheLeastRecentlyUsedMakesRoom) {
  for (int i = 0; i < 10; ++i) {
    // Fills the ten cache entries, each with one look-up.
    Outcome out = LookupAnswered("host" + std::to_string(i), A(i));
    ASSERT_EQ(out.result, 0) << i;
  }
  EXPECT_EQ(LookupsMade(), 10u);
  // Cached hosts, in any letter case, need no look-up.
  Outcome hit = LookupAnswered("HOST0", A(99));
  EXPECT_EQ(hit.result, 0);
  EXPECT_EQ(hit.list.addresses[0], A(0));
  EXPECT_EQ(LookupsMade(), 10u);

  // An eleventh host replaces host1: host0 was used again since.
  LookupAnswered("host10", A(10));
  EXPECT_EQ(LookupsMade(), 11u);
  // Host0 and host2 are still cached. host1 is not, so asking for it again makes a twelfth
  // look-up.
  LookupAnswered("Host0", A(99));
  LookupAnswered("host2", A(99));
  EXPECT_EQ(LookupsMade(), 11u);
  Outcome again = LookupAnswered("host1", A(1));
  EXPECT_EQ(LookupsMade(), 12u);
  EXPECT_EQ(again.list.addresses[0], A(1));
}

TEST_F(HostLookupTest, LongNamesAreCutForTheLookUpAndNotCachedBeyondTheNameField) {
  // A name exactly as long as the name field fits and is cached.
  std::string at_limit(kHostCacheNameMax, 'c');
  LookupAnswered(at_limit, A(1));
  LookupAnswered(at_limit, A(1));
  EXPECT_EQ(LookupsMade(), 1u);  // cached

  // One character more is never cached, so both requests go to the resolver: 3 look-ups in all.
  std::string longer(kHostCacheNameMax + 1, 'd');
  LookupAnswered(longer, A(2));
  Outcome second = LookupAnswered(longer, A(2));
  EXPECT_EQ(LookupsMade(), 3u);  // looked up each time
  EXPECT_EQ(second.result, 0);

  std::string huge(300, 'e');
  // The 300 characters are cut to 255 for the resolver, yet the port after the colon is still
  // read.
  Outcome out = LookupAnswered(huge + ":81", A(3));
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(test::TheScript().lookups.back(), std::string(255, 'e'));
  EXPECT_EQ(Sock_Ntohs(out.port), 81);
  for (const auto& e : HostCache_Entries())
    EXPECT_LE(e.name.size(), kHostCacheNameMax);
}

TEST_F(HostLookupTest, AFailedLookUpIsReportedWithTheNameAndNotCached) {
  Outcome out;
  Lookup("nowhere", &out);
  ASSERT_EQ(test::TheScript().async.size(), 1u);
  // The asynchronous look-up answers with WM_ASYNC_DONE.
  EXPECT_EQ(test::TheScript().async[0].message, WM_ASYNC_DONE);
  // Not found: the failure is reported with kMsgNoAddress and the host name, and nothing is
  // cached, so the same name is looked up again below.
  test::CompleteLookup(0, {}, WSAHOST_NOT_FOUND);
  RunUntilIdle();
  EXPECT_EQ(out.result, -1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, kMsgNoAddress);
  EXPECT_EQ(reports[0].second, "nowhere");

  // An answer without addresses is no answer either.
  Outcome empty;
  Lookup("nowhere", &empty);
  EXPECT_EQ(LookupsMade(), 2u);
  test::CompleteLookup(1, {});
  RunUntilIdle();
  EXPECT_EQ(empty.result, -1);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(HostLookupTest, AtMostEightAddressesAreKeptInTheirOrder) {
  Outcome out;
  Lookup("many", &out);
  test::CompleteLookup(0, {A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10)});
  RunUntilIdle();
  ASSERT_EQ(out.result, 0);
  // Ten addresses are answered, and the first eight are kept.
  EXPECT_EQ(out.list.count, 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(out.list.addresses[static_cast<std::size_t>(i)], A(i + 1)) << i;
}

TEST_F(HostLookupTest, StoppingTheThreadCancelsTheLookUpAndDropsItsAnswer) {
  Outcome out;
  AsyncThread* t = Lookup("slow", &out);
  ASSERT_EQ(test::TheScript().async.size(), 1u);
  Async_DestroyThread(t);
  // Stopping the thread cancels its pending request in the script and writes the failure.
  EXPECT_TRUE(test::TheScript().async[0].cancelled);
  EXPECT_EQ(out.result, -1);
  test::CompleteLookup(0, {A(1)});  // a cancelled look-up is never answered
  RunUntilIdle();
  EXPECT_EQ(out.result, -1);
  // A stop is not a failed look-up, so nothing is reported.
  EXPECT_TRUE(reports.empty());
}

TEST_F(HostLookupTest, WithoutAsynchronousLookUpsTheNameIsResolvedAtOnce) {
  // With asynchronous look-ups off, the name is resolved from the script's hosts table inside the
  // call, and no asynchronous request is made.
  Prefs().use_async_dns = false;
  test::TheScript().hosts["direct"] = {A(5), A(6)};
  Outcome out;
  Lookup("direct", &out);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.list.count, 2);
  EXPECT_EQ(out.list.addresses[1], A(6));
  EXPECT_TRUE(test::TheScript().async.empty());
  Outcome missing;
  Lookup("absent", &missing);
  // A name absent from the table fails at once.
  EXPECT_EQ(missing.result, -1);
}

TEST_F(HostLookupTest, TheStatusTextNamesTheSystemInTheMenuLanguage) {
  // The text follows the menu-language preference: English, or the Japanese text converted with
  // platform::Sjis.
  Prefs().use_japanese_menu = false;
  EXPECT_EQ(HostLookup_StatusText("example.com"),
            "Finding the address for the system 'example.com'");
  Prefs().use_japanese_menu = true;
  EXPECT_EQ(HostLookup_StatusText("example.com"),
            platform::Sjis("システム'example.com'のアドレスを探索中です"));
}

}  // namespace
}  // namespace kv

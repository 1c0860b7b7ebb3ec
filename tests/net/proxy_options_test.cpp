// The proxy server's command line: help, values, and usage errors that name the
// option at fault.
#include "proxy_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::proxy {
namespace {

ProxyCommandLine Parse(std::vector<std::string_view> args) {
  return ProxyOptions_Parse(args);
}

TEST(ProxyOptionsTest, OptionsAndTheirMistakes) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;  // empty: accepted
  } cases[] = {
      {{}, ""},
      {{"--service", "S", "--timeout", "5", "--quiet", "--parent", "42", "--language", "ja"}, ""},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--service"}, "--service needs a value"},
      {{"--timeout", "0"}, "--timeout needs a number of seconds from 1 to 86400, not '0'"},
      {{"--timeout", "5s"}, "--timeout needs a number of seconds from 1 to 86400, not '5s'"},
      {{"--parent", "-1"}, "--parent needs a process id, not '-1'"},
      {{"--language", "fr"}, "--language is en or ja, not 'fr'"},
      {{"--runtime-dir", ""}, "--runtime-dir needs a directory"},
  };
  for (const Case& c : cases) {
    ProxyCommandLine line = Parse(c.args);
    EXPECT_EQ(line.error, c.error) << (c.args.empty() ? "no arguments" : c.args[0]);
  }
  ProxyCommandLine line =
      Parse({"--service", "S", "--timeout", "5", "--quiet", "--parent", "42", "--language", "ja"});
  EXPECT_EQ(line.options.service, "S");
  EXPECT_EQ(line.options.relay.step_timeout, platform::Millis{5000});
  EXPECT_FALSE(line.options.relay.log_requests);
  EXPECT_EQ(line.parent, 42);
  EXPECT_TRUE(line.japanese);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_NE(ProxyOptions_Help().find("--parent PID"), std::string_view::npos);
}

}  // namespace
}  // namespace kv::proxy

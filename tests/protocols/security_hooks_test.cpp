// The security module hooks of the HTTP client, with modules of the test's own
// against a scripted server: challenge cycles, replacements, the modal call, and
// what a module may not do.
#include <gtest/gtest.h>

#include "protocols/http_fixture.h"
#include "protocols/http_message.h"
#include "protocols/scripted_server.h"
#include "protocols/security_modules.h"

namespace kv {
namespace {

using test::Presented;
using test::ScriptedServer;

// The challenge carries exactly two headers, which the first test checks through args.response.
constexpr const char* kChallenge =
    "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
    "Content-Type: text/html\r\n\r\nno entry";
constexpr const char* kWelcome = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nwelcome";

// A module whose answers a test writes as one function.
SecurityModule* AddModule(std::string name, SpmDispatch dispatch) {
  // The module is handed to SecurityModules_Add, and the returned pointer is what the scheme
  // registrations below refer to.
  auto module = std::make_unique<SecurityModule>();
  module->name = std::move(name);
  module->dispatch = std::move(dispatch);
  return SecurityModules_Add(std::move(module));
}

class SecurityHooksTest : public test::HttpTest {
 protected:
  // The modules' functions write here; they are unloaded (and called a last time)
  // while it still exists.
  ~SecurityHooksTest() override { SecurityModules_Unload(); }
  // The operation numbers or labels the modules' functions were called with, in call order.
  std::vector<std::string> calls;
  int resends = 0;
};

TEST_F(SecurityHooksTest, AModuleAnswersAChallengeWithItsOwnRequest) {
  SecurityModule* basic =
      AddModule("Basic", [&](SpmOperation op, const SpmContext&, SpmArgs& args) -> int {
        // Unload is left out, because it also comes at the fixture's end, after the expectations
        // are checked.
        if (op != SpmOperation::kUnload) calls.push_back(std::to_string(static_cast<int>(op)));
        if (op != SpmOperation::kProcessResponse) return SPM_NO_HANDLER;
        EXPECT_EQ(args.matched->value, "Basic");
        EXPECT_EQ(args.response->headers.size(), 2u);
        *args.replacement = std::make_unique<HttpMessage>(*args.request);
        Http_AppendHeader(**args.replacement, "Authorization", "Basic dXNlcjpwdw==");
        return SPM_REPLACE;
      });
  // The scheme is registered in lower case, yet the challenge's "Basic" header matches it, and
  // args.matched shows the value as the server wrote it.
  SecurityModules_RegisterScheme(basic, "www-authenticate", "basic", std::nullopt);
  // Two connections: the first gets the challenge, the retried request gets the welcome page.
  ScriptedServer server({kChallenge, kWelcome});
  EXPECT_EQ(Run(server.Base() + "/private"), kLoadHandled);
  EXPECT_EQ(Presented().bytes, "welcome");
  EXPECT_TRUE(reports.empty());
  // ListAbilities and PreProcessRequest before each request; ProcessResponse once.
  EXPECT_EQ(calls, (std::vector<std::string>{"12290", "12293", "12291"}));
  std::vector<std::string> heard = server.Requests(2);
  ASSERT_EQ(heard.size(), 2u);
  // Only the second request carries the credentials the module added.
  EXPECT_EQ(heard[0].find("Authorization"), std::string::npos);
  EXPECT_NE(heard[1].find("\r\nAuthorization: Basic dXNlcjpwdw==\r\n"), std::string::npos);
}

TEST_F(SecurityHooksTest, AfterThreeCyclesTheFourthChallengeIsShownWithTheTooManyAttemptsText) {
  SecurityModule* module =
      AddModule("Again", [&](SpmOperation op, const SpmContext&, SpmArgs&) -> int {
        if (op != SpmOperation::kProcessResponse) return SPM_NO_HANDLER;
        ++resends;
        // Resending forever would never end, so the client itself limits the cycles.
        return SPM_RESEND;
      });
  SecurityModules_RegisterScheme(module, "WWW-Authenticate", std::nullopt, std::nullopt);
  // Three resends use three challenges; the fourth challenge is not resent but shown.
  ScriptedServer server({kChallenge, kChallenge, kChallenge, kChallenge});
  EXPECT_EQ(Run(server.Base() + "/private"), kLoadHandled);
  EXPECT_EQ(resends, 3);
  EXPECT_EQ(server.Requests(4).size(), 4u);
  // The fourth challenge's own body is presented, and the too-many-attempts text is reported.
  EXPECT_EQ(Presented().bytes, "no entry");
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "49: Authentication failed.  Too many attempts.  Access denied.|"}));
}

TEST_F(SecurityHooksTest, WhatAModuleMayNotDoStopsTheLoad) {
  // Each case names the operation at which the module misbehaves, what it returns there, an
  // optional change to the request, the expected load result and report, and how many connections
  // the server must see.
  struct Case {
    const char* name;
    SpmOperation at;
    int answer;
    std::function<void(SpmArgs&)> act;
    int result;
    std::string report;
    std::size_t connections;
  } cases[] = {
      {"a replacement that was never given, before sending", SpmOperation::kPreProcessRequest,
       SPM_REPLACE, nullptr, kLoadBadRequest,
       "49: The security module Faulty asked for its own request to be sent but gave none.  The "
       "request has not been sent.|",
       0},
      {"a replacement that was never given, after a challenge", SpmOperation::kProcessResponse,
       SPM_REPLACE, nullptr, kLoadNetworkFailure,
       "49: The security module Faulty asked for its own request to be sent but gave none.  The "
       "request has not been sent.|",
       1},
      {"enveloping", SpmOperation::kPreProcessRequest, SPM_ENVELOPE, nullptr, kLoadBadRequest,
       "49: The security module Faulty has indicated that this request be enveloped.  However, "
       "message enveloping is not supported in this copy of KESTRAVON.  The request has been "
       "aborted to avoid transmitting possibly sensitive information in the clear.|",
       0},
      {"a header value that would break the line", SpmOperation::kPreProcessRequest, SPM_OK,
       [](SpmArgs& a) { Http_AppendHeader(*a.request, "X-Token", "a\r\nX-Admin: yes"); }, -1, "",
       1},
  };
  for (const Case& c : cases) {
    // Every case starts with only its own module loaded; the previous case's module is unloaded
    // first.
    SecurityModules_Unload();
    reports.clear();
    SecurityModule* m =
        AddModule("Faulty", [&c](SpmOperation op, const SpmContext&, SpmArgs& a) -> int {
          // At other operations the module stays out of the way, with no handler before sending
          // and OK afterwards.
          if (op != c.at) return op == SpmOperation::kPreProcessRequest ? SPM_NO_HANDLER : SPM_OK;
          if (c.act) c.act(a);
          return c.answer;
        });
    SecurityModules_RegisterScheme(m, "WWW-Authenticate", std::nullopt, std::nullopt);
    std::vector<ScriptedServer::Answer> script;
    // Every connection is answered with the challenge; with zero connections the request must
    // never reach the server.
    for (std::size_t i = 0; i < c.connections; ++i)
      script.emplace_back(kChallenge);
    ScriptedServer server(script);
    EXPECT_EQ(Run(server.Base() + "/x"), c.result) << c.name;
    EXPECT_EQ(reports,
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report})
        << c.name;
    // With zero connections this returns at once with an empty list.
    std::vector<std::string> heard = server.Requests(c.connections);
    EXPECT_EQ(heard.size(), c.connections) << c.name;
    // A header value with CR LF in it must not reach the server, not even as part of another
    // header.
    for (const std::string& h : heard)
      EXPECT_EQ(h.find("X-Admin"), std::string::npos) << c.name;
  }
  SecurityModules_Unload();  // while the cases its module reads still exist
}

TEST_F(SecurityHooksTest, AModuleThatWantsAModalContextIsCalledAgainThereAndTheLaterModuleActs) {
  // Older is added first, so Newer is the later module.
  AddModule("Older", [&](SpmOperation op, const SpmContext&, SpmArgs&) -> int {
    if (op == SpmOperation::kPreProcessRequest) calls.push_back("older");
    return SPM_OK;
  });
  AddModule("Newer", [&](SpmOperation op, const SpmContext&, SpmArgs& a) -> int {
    if (op != SpmOperation::kPreProcessRequest) return SPM_NO_HANDLER;
    calls.push_back(a.non_modal ? "newer" : "newer, modal");
    // On the first, non-modal call Newer asks for a modal context and is called again there, where
    // it signs the request.
    if (a.non_modal) return SPM_WANT_MODAL;
    Http_AppendHeader(*a.request, "X-Signed", "yes");
    return SPM_OK;
  });
  ScriptedServer server({kWelcome});
  EXPECT_EQ(Run(server.Base() + "/x"), kLoadHandled);
  // Older's label never appears, so once the later module has acted, Older is not called before
  // the request is sent.
  EXPECT_EQ(calls, (std::vector<std::string>{"newer", "newer, modal"}));
  // The header added during the modal call is in what the server received.
  EXPECT_NE(server.Requests(1)[0].find("\r\nX-Signed: yes\r\n"), std::string::npos);
}

TEST_F(SecurityHooksTest, ASchemeOnASuccessfulResponseIsCheckedAndUnwrappingIsRefused) {
  SecurityModule* m = AddModule("Wrap", [](SpmOperation op, const SpmContext&, SpmArgs& a) -> int {
    // Only the check of a 200 response is handled; the module asks for unwrapping there.
    if (op != SpmOperation::kCheck200) return SPM_NO_HANDLER;
    EXPECT_EQ(a.matched->name, "Content-Privacy-Domain");
    return SPM_UNWRAP;
  });
  // The response carries two Content-Privacy-Domain headers, one of them with another value; the
  // module is still called with a matched header of that name.
  SecurityModules_RegisterScheme(m, "Content-Privacy-Domain", "wrapped", "scheme");
  ScriptedServer server(
      {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Privacy-Domain: other\r\n"
       "Content-Privacy-Domain: wrapped; scheme=x\r\n\r\nsealed"});
  EXPECT_EQ(Run(server.Base() + "/x"), kLoadHandled);
  // Because unwrapping is refused, the body is presented unchanged and the refusal is reported.
  EXPECT_EQ(Presented().bytes, "sealed") << "shown as received";
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "49: The security module Wrap has indicated that de-enveloping be "
                         "performed on this document.  However, message unwrapping is not "
                         "supported in this copy of KESTRAVON.  The document will be displayed "
                         "as received.|"}));
}

}  // namespace
}  // namespace kv

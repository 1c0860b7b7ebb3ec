// Security protocol modules, the host side as far as the HTTP client calls it.
//
// A module takes part in every HTTP request and in the responses it registered a
// scheme for: it sees each request before it goes out and may change it, replace
// it, or ask to be called again where it may show dialogs (a modal context); it
// answers 401 and 402 challenges whose header matches one of its schemes; and it
// checks 2xx responses that carry one. Modules are kept newest first; the scheme
// list in registration order.
//
// Loading modules from plug-ins is not part of this program yet, so the list is
// empty and every call below is a no-op that lets the request go out unchanged.
// SecurityModules_Add is the one way in, for the plug-in loader to come and for
// tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocols/http_message.h"

namespace kv {

struct BrowserWindow;
struct LoadRequest;

// Operations a module is called for.
enum class SpmOperation : int {
  kUnload = 0x3000,
  kMenuCommand = 0x3001,
  kListAbilities = 0x3002,
  kProcessResponse = 0x3003,
  kPreProcessRequest = 0x3005,
  kCheck200 = 0x3006,
};

// Answers of a module, and the codes the host gives calls that could not be made.
enum SpmResult : int {
  SPM_OK = 0x4000,
  SPM_REPLACE = 0x4001,     // send the replacement request the module stored
  SPM_RESEND = 0x4002,      // send the same request again
  SPM_UNWRAP = 0x4004,      // the document is enveloped (not supported)
  SPM_WANT_MODAL = 0x4005,  // call again in a modal context
  SPM_ENVELOPE = 0x4008,    // the request must be enveloped (not supported)
  SPM_ABORTED = 0x4100,     // a modal call did not complete
  SPM_NO_HANDLER = 0x4101,  // the module answers nothing
  SPM_FAULT = 0x4102,       // the module failed during the call
  SPM_BAD_VERSION = 0x4103,
};

// Who a call is made for: the window and the request of the load in progress.
struct SpmContext {
  BrowserWindow* window = nullptr;
  LoadRequest* request = nullptr;
};

// The arguments of one call; what an operation does not use stays null.
struct SpmArgs {
  const HttpHeader* matched = nullptr;  // ProcessResponse, Check200
  HttpMessage* request = nullptr;
  HttpMessage* response = nullptr;                      // ProcessResponse, Check200
  std::unique_ptr<HttpMessage>* replacement = nullptr;  // PreProcessRequest, ProcessResponse
  bool non_modal = true;                 // false when the host repeats the call in a modal context
  BrowserWindow* menu_window = nullptr;  // MenuCommand
};

using SpmDispatch = std::function<int(SpmOperation, const SpmContext&, SpmArgs&)>;

struct SecurityModule {
  std::string name;      // at most 31 bytes count
  SpmDispatch dispatch;  // empty: the module answers nothing (SPM_NO_HANDLER)
  std::string menu_text;
  std::string status_text;
  int menu_id = 0;
};

// The response headers a module understands.
struct SecurityScheme {
  SecurityModule* module = nullptr;
  std::string header;
  std::optional<std::string> value;  // none: any value
  std::optional<std::string> param;  // none: any parameters
};

// Puts a module at the head of the list and gives it the next menu id (from 32577,
// at most 32 modules); null when the list is full.
SecurityModule* SecurityModules_Add(std::unique_ptr<SecurityModule> module);
void SecurityModules_RegisterScheme(SecurityModule* module, std::string_view header,
                                    std::optional<std::string_view> value,
                                    std::optional<std::string_view> param);
// Calls every module's Unload, then forgets the modules and the schemes.
void SecurityModules_Unload();
const std::vector<std::unique_ptr<SecurityModule>>& SecurityModules_List();

// One call of a module's dispatch function.
int SecurityModules_Call(SecurityModule& module, SpmOperation op, const SpmContext& context,
                         SpmArgs& args);

// Every module sees the request; their answers are ignored.
void SecurityModules_ListAbilities(const SpmContext& context, HttpMessage& request);

struct SpmDecision {
  int decision = SPM_OK;
  SecurityModule* module = nullptr;  // the acting module, or none
};
// The first module that answers SPM_OK, SPM_REPLACE, SPM_RESEND, SPM_WANT_MODAL or
// SPM_ENVELOPE acts; when none does, SPM_OK with no module.
SpmDecision SecurityModules_PreProcess(const SpmContext& context, HttpMessage& request,
                                       std::unique_ptr<HttpMessage>* replacement, bool non_modal);
int SecurityModules_ProcessResponse(const SpmContext& context, SecurityModule& module,
                                    const HttpHeader& matched, HttpMessage& request,
                                    HttpMessage& response,
                                    std::unique_ptr<HttpMessage>* replacement, bool non_modal);
int SecurityModules_Check200(const SpmContext& context, SecurityModule& module,
                             const HttpHeader& matched, HttpMessage& request,
                             HttpMessage& response);

// The first response header (in order) that a registered scheme matches, with the
// scheme's module. With no match on a 401 or 402, the message that no supported
// authentication (or payment) method was offered is reported for the window.
struct SchemeMatch {
  SecurityModule* module = nullptr;
  const HttpHeader* header = nullptr;
};
SchemeMatch SecurityModules_FindScheme(BrowserWindow* window, long status,
                                       const HttpMessage& response);

}  // namespace kv

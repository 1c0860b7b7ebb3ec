// The module list, the scheme list and the calls the HTTP client makes; see
// security_modules.h.
#include "protocols/security_modules.h"

#include "core/error.h"
#include "core/messages.h"
#include "core/str.h"
#include "protocols/http_texts.h"

namespace kv {

namespace {

// Menu ids are handed out one at a time from this value, and start from it again after
// SecurityModules_Unload.
constexpr int kFirstMenuId = 32577;
// SecurityModules_Add refuses a module once this many are registered.
constexpr std::size_t kMaxModules = 32;
// Longer module names are cut to this many bytes.
constexpr std::size_t kModuleNameMax = 31;

// The process-wide module and scheme lists, reached only through R().
struct Registry {
  // Add inserts at the front, so every walk over the modules asks the most recently added one
  // first.
  std::vector<std::unique_ptr<SecurityModule>> modules;  // newest first
  // FindScheme tries schemes in this order, so for one header the earliest registered match wins.
  std::vector<SecurityScheme> schemes;                   // in registration order
  int next_menu_id = kFirstMenuId;
};

Registry& R() {
  static Registry registry;
  return registry;
}

// These answers end SecurityModules_PreProcess's walk and name the module that gave them. Any
// other answer, such as SPM_NO_HANDLER, passes on to the next module.
bool Stops(int answer) {
  return answer == SPM_OK || answer == SPM_REPLACE || answer == SPM_RESEND ||
         answer == SPM_WANT_MODAL || answer == SPM_ENVELOPE;
}

// Names and values are compared ignoring case. A scheme without a value matches any header of that
// name. With a param, only the name of the header's first parameter is compared. Example: a scheme
// ("WWW-Authenticate", "Basic") with no param matches a header named "www-authenticate" whose
// value is "basic", whatever its parameters.
bool Matches(const SecurityScheme& scheme, const HttpHeader& header) {
  if (!Str_EqualNoCase(scheme.header, header.name)) return false;
  if (!scheme.value) return true;
  if (!header.value || !Str_EqualNoCase(*scheme.value, *header.value)) return false;
  if (!scheme.param) return true;
  return !header.params.empty() && header.params[0].name &&
         Str_EqualNoCase(*scheme.param, *header.params[0].name);
}

// A module may add modules or schemes while it is called: walk a snapshot.
std::vector<SecurityModule*> Snapshot() {
  // These pointers stay valid while modules are only added: inserting moves the unique_ptrs, not
  // the objects they own.
  std::vector<SecurityModule*> modules;
  for (auto& m : R().modules)
    modules.push_back(m.get());
  return modules;
}

}  // namespace

SecurityModule* SecurityModules_Add(std::unique_ptr<SecurityModule> module) {
  Registry& r = R();
  // For a null module or a full list the result is nullptr, and the passed module is destroyed
  // with its unique_ptr.
  if (!module || r.modules.size() >= kMaxModules) return nullptr;
  if (module->name.size() > kModuleNameMax) module->name.resize(kModuleNameMax);
  // Each accepted module gets the next menu id, and no id is reused before Unload.
  module->menu_id = r.next_menu_id++;
  r.modules.insert(r.modules.begin(), std::move(module));
  return r.modules.front().get();
}

void SecurityModules_RegisterScheme(SecurityModule* module, std::string_view header,
                                    std::optional<std::string_view> value,
                                    std::optional<std::string_view> param) {
  // A null module or an empty header name registers nothing. Duplicates are not checked, so a
  // scheme registered twice is stored twice and its first copy wins.
  if (!module || header.empty()) return;
  SecurityScheme scheme;
  scheme.module = module;
  scheme.header = header;
  if (value) scheme.value = Http_Text(*value);
  if (param) scheme.param = Http_Text(*param);
  R().schemes.push_back(std::move(scheme));
}

void SecurityModules_Unload() {
  Registry& r = R();
  // Every module is told to unload while the lists still hold it; only then are schemes and
  // modules dropped.
  for (SecurityModule* module : Snapshot()) {
    SpmArgs args;
    SecurityModules_Call(*module, SpmOperation::kUnload, SpmContext{}, args);
  }
  r.schemes.clear();
  r.modules.clear();
  r.next_menu_id = kFirstMenuId;
}

const std::vector<std::unique_ptr<SecurityModule>>& SecurityModules_List() {
  return R().modules;
}

int SecurityModules_Call(SecurityModule& module, SpmOperation op, const SpmContext& context,
                         SpmArgs& args) {
  // A module without a dispatch function answers SPM_OK to kUnload and SPM_NO_HANDLER to
  // everything else.
  if (!module.dispatch) return op == SpmOperation::kUnload ? SPM_OK : SPM_NO_HANDLER;
  return module.dispatch(op, context, args);
}

void SecurityModules_ListAbilities(const SpmContext& context, HttpMessage& request) {
  // Every module is asked, newest first, and their answers are ignored.
  for (SecurityModule* m : Snapshot()) {
    SpmArgs args;
    args.request = &request;
    SecurityModules_Call(*m, SpmOperation::kListAbilities, context, args);
  }
}

SpmDecision SecurityModules_PreProcess(const SpmContext& context, HttpMessage& request,
                                       std::unique_ptr<HttpMessage>* replacement, bool non_modal) {
  // The first module whose answer stops the walk decides. If none stops it, the default
  // SpmDecision is returned.
  for (SecurityModule* m : Snapshot()) {
    SpmArgs args;
    args.request = &request;
    args.replacement = replacement;
    args.non_modal = non_modal;
    int answer = SecurityModules_Call(*m, SpmOperation::kPreProcessRequest, context, args);
    if (Stops(answer)) return {answer, m};
  }
  return {};
}

int SecurityModules_ProcessResponse(const SpmContext& context, SecurityModule& module,
                                    const HttpHeader& matched, HttpMessage& request,
                                    HttpMessage& response,
                                    std::unique_ptr<HttpMessage>* replacement, bool non_modal) {
  // Unlike PreProcess, this calls only the module whose scheme matched.
  SpmArgs args;
  args.matched = &matched;
  args.request = &request;
  args.response = &response;
  args.replacement = replacement;
  args.non_modal = non_modal;
  return SecurityModules_Call(module, SpmOperation::kProcessResponse, context, args);
}

int SecurityModules_Check200(const SpmContext& context, SecurityModule& module,
                             const HttpHeader& matched, HttpMessage& request,
                             HttpMessage& response) {
  SpmArgs args;
  args.matched = &matched;
  args.request = &request;
  args.response = &response;
  return SecurityModules_Call(module, SpmOperation::kCheck200, context, args);
}

SchemeMatch SecurityModules_FindScheme(BrowserWindow* window, long status,
                                       const HttpMessage& response) {
  // The outer loop runs over the response's headers, so the first header in the response that
  // matches decides. The returned header points into response and is valid only while response is
  // unchanged.
  for (const HttpHeader& header : response.headers) {
    for (const SecurityScheme& scheme : R().schemes) {
      if (Matches(scheme, header)) return {scheme.module, &header};
    }
  }
  // The sign of the status is ignored: -401 is handled like 401.
  long s = status < 0 ? -status : status;
  // Only for 401 and 402 is it reported that no supported method was named. Other statuses without
  // a match return silently.
  if (s == 401 || s == 402) {
    bool payment = s == 402;
    Error_Report(
        window, kMsgText,
        Http_TextOf(payment ? HttpText::kPaymentRequired : HttpText::kAuthenticationRequired),
        Http_TextOf(payment ? HttpText::kNoPaymentMethod : HttpText::kNoAuthenticationMethod));
  }
  return {};
}

}  // namespace kv

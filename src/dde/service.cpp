// The automation service: its name, the conversations and their topics, and the
// verb table; see automation.h.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "access/present.h"
#include "core/home_page.h"
#include "core/preferences.h"
#include "core/status.h"
#include "dde/automation.h"
#include "dde/notifier.h"
#include "dde/progress.h"
#include "dde/registrations.h"
#include "dde/shell.h"
#include "dde/verbs.h"
#include "dde/viewer.h"
#include "ipc/server.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// What is still waiting goes out at the end, within this time.
constexpr platform::Millis kFlushAtExit{2000};

constexpr std::array kVerbs = {
    Verb{"WWW_OpenURL", Verb_OpenUrl},
    Verb{"WWW_ShowFile", Verb_ShowFile},
    Verb{"WWW_Activate", Verb_Activate},
    Verb{"WWW_ListWindows", Verb_ListWindows},
    Verb{"WWW_GetWindowInfo", Verb_GetWindowInfo},
    Verb{"WWW_GetSelLine", Verb_GetSelLine},
    Verb{"WWW_GetSelNeighborhood", Verb_GetSelNeighborhood},
    Verb{"WWW_ParseAnchor", Verb_ParseAnchor},
    Verb{"WWW_Exit", Verb_Exit},
    Verb{"WWW_RegisterURLEcho", Verb_RegisterUrlEcho},
    Verb{"WWW_UnRegisterURLEcho", Verb_UnRegisterUrlEcho},
    Verb{"WWW_RegisterWindowClose", Verb_RegisterWindowClose},
    Verb{"WWW_UnRegisterWindowClose", Verb_UnRegisterWindowClose},
    Verb{"WWW_RegisterProtocol", Verb_RegisterProtocol},
    Verb{"WWW_UnRegisterProtocol", Verb_UnRegisterProtocol},
    Verb{"WWW_RegisterViewer", Verb_RegisterViewer},
    Verb{"WWW_UnRegisterViewer", Verb_UnRegisterViewer},
    Verb{"WWW_QueryVersion", Verb_QueryVersion},
    Verb{"WWW_CancelTransaction", Verb_CancelTransaction},
    Verb{"WWW_RegisterDone", Verb_RegisterDone},
};

struct Service {
  std::unique_ptr<IpcServer> server;
  std::string name;
  std::map<IpcConv, std::string> topics;  // the topic each conversation was opened on
};

Service& S() {
  static Service service;
  return service;
}

// Requests and pokes alike run the verb of the conversation's topic.
IpcReply Run(IpcConv conv, std::string_view item) {
  auto it = S().topics.find(conv);
  VerbFn verb = it == S().topics.end() ? nullptr : Dde_FindVerb(it->second);
  if (!verb) return {false, {}};
  DdeArgs args(item);
  VerbReply reply = verb(args);
  if (!reply) return {false, {}};
  return {true, std::move(*reply)};
}

IpcServerHandlers Handlers() {
  IpcServerHandlers h;
  // Any topic opens a conversation (a viewer checks that the browser is there with
  // one of its own); an unknown one is refused at its first transaction.
  h.on_connect = [](IpcConv conv, std::string_view topic) {
    S().topics[conv] = std::string(topic);
    return true;
  };
  h.on_request = [](IpcConv conv, std::uint32_t, std::string_view item,
                    std::uint16_t) -> std::optional<IpcReply> { return Run(conv, item); };
  h.on_poke = [](IpcConv conv, std::string_view item, std::uint16_t, std::string_view) {
    return Run(conv, item).ok;
  };
  h.on_disconnect = [](IpcConv conv) { S().topics.erase(conv); };
  return h;
}

// The protocols added to the access table and the file types made for viewers
// belong to their registrations and go with them.
void DropRegistrations() {
  DdeRecords& r = Dde_Records();
  for (auto& reg : r.list) {
    if (reg->entry) Protocol_Remove(reg->entry.get());
    if (reg->kind == RegistrationKind::kViewer) Dde_ForgetViewerType(reg->type);
  }
  r.list.clear();
  for (auto& [txn, handshake] : r.handshakes) {
    if (handshake.timer != 0) platform::eventLoop().stopTimer(handshake.timer);
  }
  r.handshakes.clear();
  r.progress.clear();
}

}  // namespace

VerbFn Dde_FindVerb(std::string_view topic) {
  for (const Verb& verb : kVerbs) {
    if (verb.topic == topic) return verb.handler;
  }
  return nullptr;
}

bool Dde_Start() {
  Service& s = S();
  if (s.server) return true;
  auto server = std::make_unique<IpcServer>(platform::eventLoop());
  // A second browser must not take the first one's name: it serves one of its own.
  std::string names[] = {std::string(kDdeServiceName),
                         std::string(kDdeServiceName) + "-" + std::to_string(::getpid())};
  for (const std::string& name : names) {
    if (server->Register(name, Handlers())) {
      s.server = std::move(server);
      s.name = name;
      break;
    }
  }
  if (!s.server) {
    std::fprintf(stderr, "kestravon: the automation service cannot be served\n");
    return false;
  }
  std::fprintf(stderr, "kestravon: automation service %s\n", s.name.c_str());
  std::fflush(stderr);
  Status_SetProgressSink(&Dde_ProgressSink());
  PresentChecks checks;
  checks.dde_viewer_answers = Dde_ViewerRegistered;
  Present_SetChecks(std::move(checks));
  return true;
}

void Dde_Stop() {
  Service& s = S();
  if (!s.server) return;
  Notifier_Flush(kFlushAtExit);
  s.server->Unregister();
  s.server.reset();
  s.name.clear();
  s.topics.clear();
  Status_SetProgressSink(nullptr);
  Present_SetChecks({});
  Dde_Reset();
}

const std::string& Dde_ServiceName() {
  return S().name;
}

void Dde_SetExiting(bool exiting) {
  Dde_Records().exiting = exiting;
}

void Dde_Reset() {
  DropRegistrations();
  Notifier_Reset();
  DdeRecords& r = Dde_Records();
  r.next_transaction = 1;
  r.exiting = false;
}

BrowserWindow* Dde_WindowArg(int id) {
  if (id == -1) return Dde_Shell().ActiveWindow();
  return Window_ById(id);
}

std::string Dde_ConvertUrl(std::string_view url) {
  const Preferences& prefs = Prefs();
  if (prefs.code_conversion == 0) return std::string(url);
  return HomePage_ConvertJapanese(url, prefs.form_kanji_code);
}

}  // namespace kv

// The verbs that register other programs for notifications and for URL schemes and
// MIME types, and the end of a viewer's hand-shake. Names of programs compare
// without regard to case, as services do; a program may not be this browser's own
// service or the proxy's.
#include <memory>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "access/protocol.h"
#include "access/url.h"
#include "core/async.h"
#include "core/str.h"
#include "dde/protocol_handler.h"
#include "dde/registrations.h"
#include "dde/verbs.h"
#include "dde/viewer.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// Viewer flags as they are kept for the type: the registration sets this one.
constexpr int kViewerRegisteredFlag = 4;

// Builds a registration of one kind with its program and notification topic; callers set the
// kind's own fields (window id, scheme, type) before adding it.
std::unique_ptr<DdeRegistration> New(RegistrationKind kind, std::string application,
                                     std::string_view verb) {
  auto r = std::make_unique<DdeRegistration>();
  r->kind = kind;
  r->application = std::move(application);
  r->verb = verb;
  return r;
}

// Case-insensitive, so "Viewer" and "VIEWER" count as one program when checking for duplicates and
// when unregistering.
bool SameProgram(const DdeRegistration& r, std::string_view application) {
  return Str_EqualNoCase(r.application, application);
}

}  // namespace

// Each program holds at most one echo registration: a second attempt, or a program that is not
// allowed, fails the transaction, and success answers 1.
VerbReply Verb_RegisterUrlEcho(DdeArgs& args) {
  auto application = args.String();
  if (!application || !Dde_ApplicationAllowed(*application)) return std::nullopt;
  if (Dde_FindRegistration(RegistrationKind::kUrlEcho, [&](const DdeRegistration& r) {
        return SameProgram(r, *application);
      })) {
    return std::nullopt;
  }
  Dde_AddRegistration(New(RegistrationKind::kUrlEcho, *application, kVerbUrlEcho));
  return Dde_NumberReply(1);
}

VerbReply Verb_UnRegisterUrlEcho(DdeArgs& args) {
  auto application = args.String();
  if (!application) return std::nullopt;
  // When nothing matches, the search gives null, no list entry equals it, and nothing is erased,
  // so unregistering an unknown program still answers with no data.
  Dde_RemoveRegistration(
      Dde_FindRegistration(RegistrationKind::kUrlEcho,
                           [&](const DdeRegistration& r) { return SameProgram(r, *application); }));
  return std::string();
}

// The key is the pair of window and program, so several programs may watch one window.
VerbReply Verb_RegisterWindowClose(DdeArgs& args) {
  auto application = args.String();
  auto id = args.Number();
  if (!application || !id || !Dde_ApplicationAllowed(*application)) return std::nullopt;
  BrowserWindow* window = Dde_WindowArg(*id);
  if (!window) return std::nullopt;
  int window_id = window->window_id;
  if (Dde_FindRegistration(RegistrationKind::kWindowClose, [&](const DdeRegistration& r) {
        return r.window_id == window_id && SameProgram(r, *application);
      })) {
    return std::nullopt;
  }
  auto r = New(RegistrationKind::kWindowClose, *application, kVerbWindowClose);
  r->window_id = window_id;
  Dde_AddRegistration(std::move(r));
  // The reply is the resolved window's own id. For example, -1 with top-most window 7 registers
  // and answers 7.
  return Dde_NumberReply(window_id);
}

VerbReply Verb_UnRegisterWindowClose(DdeArgs& args) {
  auto application = args.String();
  auto id = args.Number();
  if (!application || !id) return std::nullopt;
  int window_id = *id;
  // -1 is resolved as in registering; with no window at all the search uses 0.
  if (window_id == -1) {
    BrowserWindow* top = Dde_WindowArg(-1);
    window_id = top ? top->window_id : 0;
  }
  Dde_RemoveRegistration(
      Dde_FindRegistration(RegistrationKind::kWindowClose, [&](const DdeRegistration& r) {
        return r.window_id == window_id && SameProgram(r, *application);
      }));
  return std::string();
}

// The duplicate check is by scheme alone, compared exactly, whatever the program. A scheme already
// claimed by one program fails for every other.
VerbReply Verb_RegisterProtocol(DdeArgs& args) {
  auto application = args.String();
  auto protocol = args.String();
  if (!application || !protocol || !Dde_ApplicationAllowed(*application) ||
      !Url_IsScheme(*protocol)) {
    return std::nullopt;
  }
  if (Dde_FindRegistration(RegistrationKind::kProtocol,
                           [&](const DdeRegistration& r) { return r.protocol == *protocol; })) {
    return std::nullopt;
  }
  auto r = New(RegistrationKind::kProtocol, *application, kVerbOpenUrl);
  r->protocol = *protocol;
  // In front of the scheme's own entry, which comes back when this one goes.
  r->entry = std::make_unique<AccessProtocol>(AccessProtocol{*protocol, nullptr, Dde_ProtocolLoad});
  Protocol_Add(r->entry.get());
  Dde_AddRegistration(std::move(r));
  return Dde_NumberReply(1);
}

VerbReply Verb_UnRegisterProtocol(DdeArgs& args) {
  auto application = args.String();
  auto protocol = args.String();
  if (!application || !protocol) return std::nullopt;
  DdeRegistration* r =
      Dde_FindRegistration(RegistrationKind::kProtocol, [&](const DdeRegistration& reg) {
        return reg.protocol == *protocol && SameProgram(reg, *application);
      });
  // Only the program that registered the scheme, compared without case, can remove it. Its table
  // entry goes first, then the record that owns it.
  if (r) {
    Protocol_Remove(r->entry.get());
    Dde_RemoveRegistration(r);
  }
  return std::string();
}

VerbReply Verb_RegisterViewer(DdeArgs& args) {
  auto application = args.String();
  auto type = args.String();
  auto flags = args.Number();
  if (!application || !type || !flags || type->empty() || !Dde_ApplicationAllowed(*application)) {
    return std::nullopt;
  }
  // Viewers are keyed by the type's atom, so one program per type, whatever program asks.
  FormatAtom atom = Format_TypeAtom(*type);
  if (Dde_FindRegistration(RegistrationKind::kViewer,
                           [atom](const DdeRegistration& r) { return r.type == atom; })) {
    return std::nullopt;
  }
  FileType* record = FileType_ByAtom(atom);
  bool made = false;
  // With no file type for it yet, one is defined with the MIME string as its description. A
  // definition that fails fails the transaction.
  if (!record) {
    FileTypeFields fields;
    fields.description = *type;
    record = FileType_Define(*type, fields);
    if (!record) return std::nullopt;
    made = true;
  }
  // A type that only this registration made is never saved nor listed.
  if (made) record->dde_only = true;
  record->dde_service = *application;
  // The stored flags always include the registered bit, so flags 1 are kept as 5.
  record->dde_flags = *flags | kViewerRegisteredFlag;
  // A viewer registration carries no notification topic.
  auto r = New(RegistrationKind::kViewer, *application, "");
  r->type = atom;
  Dde_AddRegistration(std::move(r));
  return Dde_NumberReply(1);
}

VerbReply Verb_UnRegisterViewer(DdeArgs& args) {
  auto application = args.String();
  auto type = args.String();
  if (!application || !type) return std::nullopt;
  FormatAtom atom = Format_TypeAtom(*type);
  DdeRegistration* r = Dde_FindRegistration(
      RegistrationKind::kViewer, [atom](const DdeRegistration& reg) { return reg.type == atom; });
  if (r) {
    Dde_RemoveRegistration(r);
    // Drops the viewer settings kept on the type as well as the record.
    Dde_ForgetViewerType(atom);
  }
  return std::string();
}

// An unknown transaction still answers with no data. If the viewer's timer has not started yet,
// the hand-shake is only marked done. Otherwise the timer is stopped and the wait ends.
VerbReply Verb_RegisterDone(DdeArgs& args) {
  auto transaction = args.Number();
  if (!transaction) return std::nullopt;
  DdeRecords& records = Dde_Records();
  auto it = records.handshakes.find(*transaction);
  if (it == records.handshakes.end()) return std::string();
  if (it->second.timer == 0) {
    // Done before it even said how long it would take.
    it->second.done = true;
    return std::string();
  }
  platform::eventLoop().stopTimer(it->second.timer);
  int window_id = it->second.window_id;
  // The window is looked up again by id because it may have closed during the hand-shake. Its
  // threads are unblocked only if it still exists.
  records.handshakes.erase(it);
  if (BrowserWindow* window = Window_ById(window_id)) Async_UnblockWindowThreads(window);
  return std::string();
}

}  // namespace kv

// The automation interface's program-wide records: the registrations of other
// programs (pending transactions, URL echoes, window closes, URL schemes, viewers),
// the progress each window reports and to whom, the viewer hand-shakes waiting for
// their end, and the transaction counter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/format.h"
#include "access/protocol.h"
#include "platform/event_loop.h"

namespace kv {

struct BrowserWindow;

// The notification topics; a registration's verb is the topic its program is sent.
inline constexpr std::string_view kVerbOpenUrlResult = "WWW_OpenURLResult";
inline constexpr std::string_view kVerbShowFileResult = "WWW_ShowFileResult";
inline constexpr std::string_view kVerbUrlEcho = "WWW_URLEcho";
inline constexpr std::string_view kVerbWindowClose = "WWW_WindowClose";
inline constexpr std::string_view kVerbOpenUrl = "WWW_OpenURL";  // to a scheme's handler

enum class RegistrationKind {
  kPending,  // a transaction whose result is still to be sent
  kUrlEcho,  // every load end
  kWindowClose,
  kProtocol,  // the handler of a URL scheme
  kViewer,    // the viewer of a MIME type
};

// One entry of the registration list; one record serves every kind.
struct DdeRegistration {
  RegistrationKind kind = RegistrationKind::kPending;
  std::string application;  // the program's service; empty: nobody is told
  std::string verb;         // the topic of its notification
  int transaction = 0;      // pending transactions
  int window_id = 0;        // window closes; the window of a pending transaction
  bool opened_window = false;
  std::string url;       // a file shown as if it came from this URL
  std::string protocol;  // the scheme (exact)
  FormatAtom type = 0;   // viewers
  // The table entry a protocol registration added in front of the scheme's own.
  std::unique_ptr<AccessProtocol> entry;
};

// The progress of one window's load goes to one program, with the transaction that
// asked for it; nothing is sent twice in a row with the same text and percentage.
struct ProgressClient {
  int transaction = 0;
  std::string application;
  bool begun = false;
  std::string last_text;
  int last_percent = -1;
};

// A viewer that was asked to register first: the time it has, as a timer.
struct Handshake {
  int window_id = 0;
  platform::TimerId timer = 0;  // 0 until the viewer said how long it needs
  bool done = false;            // it said it is done before that
};

struct DdeRecords {
  std::vector<std::unique_ptr<DdeRegistration>> list;  // newest first
  std::map<int, ProgressClient> progress;              // by window id
  std::map<int, Handshake> handshakes;                 // by transaction id
  int next_transaction = 1;
  bool exiting = false;
};

DdeRecords& Dde_Records();

// The transaction id the next transaction gets (the counter is not moved).
int Dde_CurrentTransaction();
// Moves the counter on; returns the id just used.
int Dde_AdvanceTransaction();

DdeRegistration& Dde_AddRegistration(std::unique_ptr<DdeRegistration> registration);
void Dde_RemoveRegistration(const DdeRegistration* registration);
// The newest registration of the kind that `match` accepts, or null.
template <typename Match>
DdeRegistration* Dde_FindRegistration(RegistrationKind kind, Match match) {
  for (auto& r : Dde_Records().list) {
    if (r->kind == kind && match(*r)) return r.get();
  }
  return nullptr;
}

// Whether a program may be named for notifications: a service name that is not
// empty, not too long, and neither this program's own service nor the proxy's.
bool Dde_ApplicationAllowed(std::string_view application);

// Forgets the window's progress client and stops its status stack reporting to it.
void Dde_ForgetProgress(BrowserWindow* window);

}  // namespace kv

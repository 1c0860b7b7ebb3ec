// The registration records; see registrations.h.
#include "dde/registrations.h"

#include <algorithm>

#include "access/browser_window.h"
#include "core/preferences.h"
#include "core/str.h"
#include "dde/automation.h"
#include "ipc/runtime_dir.h"
#include "net/socket_table.h"

namespace kv {

DdeRecords& Dde_Records() {
  static DdeRecords records;
  return records;
}

int Dde_CurrentTransaction() {
  return Dde_Records().next_transaction;
}

int Dde_AdvanceTransaction() {
  DdeRecords& r = Dde_Records();
  int used = r.next_transaction++;
  // Ids are positive: a negative one would read as a result code.
  if (r.next_transaction <= 0) r.next_transaction = 1;
  return used;
}

DdeRegistration& Dde_AddRegistration(std::unique_ptr<DdeRegistration> registration) {
  auto& list = Dde_Records().list;
  list.insert(list.begin(), std::move(registration));
  return *list.front();
}

void Dde_RemoveRegistration(const DdeRegistration* registration) {
  auto& list = Dde_Records().list;
  auto it = std::find_if(list.begin(), list.end(),
                         [registration](const auto& r) { return r.get() == registration; });
  if (it != list.end()) list.erase(it);
}

bool Dde_ApplicationAllowed(std::string_view application) {
  if (application.empty() || application.size() > kIpcMaxServiceName) return false;
  // A notification to ourselves would come back as a verb: a scheme handler named
  // after this program would open its URLs for ever.
  if (Str_EqualNoCase(application, Dde_ServiceName())) return false;
  return !Str_EqualNoCase(application, Prefs().dde_proxy_server) &&
         !Str_EqualNoCase(application, ProxySockets_Service());
}

void Dde_ForgetProgress(BrowserWindow* window) {
  if (!Window_Exists(window)) return;
  Dde_Records().progress.erase(window->window_id);
  window->status.progress_client.clear();
  window->status.progress_begun = false;
}

}  // namespace kv

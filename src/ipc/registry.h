// Which services are there: the registry of known services is the runtime
// directory itself, and a service counts as known while a server of this user
// answers on its socket.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// True when a server of this user serves `service` now (any letter case).
bool Ipc_ServiceRegistered(std::string_view service);
// The names of the live services, folded to lower case and sorted. Services whose
// names are too long for a plain socket file name (see runtime_dir.h) are found by
// Ipc_ServiceRegistered but not listed.
std::vector<std::string> Ipc_ListServices();

}  // namespace kv

// The registry of known services; see registry.h.
#include "ipc/registry.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

#include "ipc/runtime_dir.h"

namespace kv {

bool Ipc_ServiceRegistered(std::string_view service) {
  // Connecting is the only sure test: a file can outlive its server. The server
  // sees a connection that ends without a hello and forgets it.
  int fd = Ipc_ConnectToService(service);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::vector<std::string> Ipc_ListServices() {
  std::vector<std::string> names;
  std::string dir = Ipc_RuntimeDirectory();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* entry = ::readdir(d)) {
    auto name = Ipc_ServiceFromFileName(entry->d_name);
    if (name && Ipc_ServiceRegistered(*name)) names.push_back(std::move(*name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kv

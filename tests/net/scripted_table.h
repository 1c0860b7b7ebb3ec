// A socket table whose every answer the test scripts: host look-ups answered when
// the test says, connects that wait for the test to deliver their outcome, and a
// record of what was opened, watched and closed. Tests bind it with Net_BindTable.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "net/socket_table.h"

namespace kv::test {

struct ScriptedLookup {
  int handle = 0;
  SocketWindow window = 0;
  unsigned message = 0;
  std::string name;
  HostEntry* answer = nullptr;
  bool cancelled = false;
};

struct Script {
  // Names and what gethostbyname answers for them.
  std::map<std::string, std::vector<NetAddress>> hosts;
  std::vector<std::string> lookups;  // every name asked, synchronously or not
  std::vector<ScriptedLookup> async;
  // connect answers 0 for addresses in here, else "would block".
  std::vector<NetAddress> connect_at_once;
  std::vector<std::pair<Socket, NetAddress>> connects;  // socket, address tried
  bool no_ipv6 = false;  // IPv6 sockets cannot be opened, as on a system without it
  std::vector<Socket> opened;
  std::map<Socket, int> closed;  // how often each socket was closed
  int last_error = 0;
};

Script& TheScript();
// Resets the script and returns the table.
const SocketTable& ScriptedTable();
// Answers asynchronous look-up `index` the way the real binding does: the answer
// first, then the completion message.
void CompleteLookup(std::size_t index, std::vector<NetAddress> addresses, int error = 0);

}  // namespace kv::test

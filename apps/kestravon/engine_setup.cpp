// The engine's seams filled; see engine_setup.h.
#include "engine_setup.h"

#include "access/chunk_receive.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/present.h"
#include "core/error.h"
#include "core/home_page.h"
#include "core/preferences_file.h"
#include "core/startup.h"
#include "document/jconv_output.h"
#include "ipc/ipc.h"
#include "net/connection.h"
#include "net/socket_table.h"

namespace kv {

namespace {

// One receive of the connection layer, for the readers of input chunks.
bool PushReceive(int socket, std::span<char> buffer, int* result) {
  auto request = std::make_unique<ReceiveSomeRequest>();
  request->socket = socket;
  request->buffer = buffer.data();
  request->size = buffer.size();
  request->result = result;
  return Async_PushFrame(ReceiveSome, std::move(request)) != nullptr;
}

bool BindSockets() {
  const CommandLine& line = Startup_State().command_line;
  Net_Bind(line.direct_network ? 1 : 0, line.dde_proxy ? 1 : 0);
  // Local files still load without a network.
  if (line.direct_network && !Net_IsAvailable()) Error_Report(nullptr, kErrorNetworkInit);
  return true;
}

}  // namespace

void Browser_InstallEngine() {
  Preferences_SetFileTypeSections(
      {FileType_InitDefaults, FileType_Load, [] { FileType_Save(); }, FileType_FreeAll});
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
  // The code asked for is always the program's Form_Kanji_Code setting.
  HomePage_SetKanjiUrlEncoder(
      [](std::string_view sjis, FormKanjiCode) { return Jconv_Link(sjis, Jconv_FormCode()); });
  Chunk_SetReceiveStep(PushReceive);
  Startup_SetInitStep(InitStep::kSocketLibrary, BindSockets);
  Startup_SetShutdownStep(ShutdownStep::kSocketLibrary, [] {
    Net_Unbind();
    Ipc_DisconnectAll();
  });
}

}  // namespace kv

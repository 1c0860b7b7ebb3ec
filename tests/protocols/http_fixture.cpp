// The HTTP client's test fixture; see http_fixture.h.
#include "protocols/http_fixture.h"

#include "access/chunk_receive.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/protocol.h"
#include "access/stream_classes.h"
#include "core/error.h"
#include "ipc/ipc_peer_thread.h"
#include "net/connection.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
#include "protocols/security_modules.h"

namespace kv::test {

namespace {

StreamPtr MakeRecording(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom input,
                        FormatAtom, StreamPtr) {
  PresentedType() = Format_Name(input);
  return std::make_unique<RecordingStream>(StreamClass_For(StreamKind::kPlainText), &Presented());
}

}  // namespace

Recording& Presented() {
  static Recording recording;
  return recording;
}

std::string& PresentedType() {
  static std::string type;
  return type;
}

HttpTest::HttpTest() : saved_prefs_(Prefs()) {
  Prefs().use_japanese_menu = false;
  Prefs().use_japanese_dlgmsg = false;
  Presented() = Recording();
  PresentedType().clear();
  Net_Bind(1, 0);
  Chunk_SetReceiveStep(ReceiveSome_Push);
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, MakeRecording);
  FileType_InitDefaults();
  Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view first,
                             std::string_view second) {
    reports.push_back(std::to_string(pair) + ": " + std::string(first) + "|" + std::string(second));
  });
}

HttpTest::~HttpTest() {
  Async_KillAll();
  Error_SetReportHook({});
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
  FileType_FreeAll();
  Chunk_SetReceiveStep(nullptr);
  SecurityModules_Unload();
  Net_Unbind();
  HostCache_Clear();
  Prefs() = saved_prefs_;
}

AsyncThread* HttpTest::Start(const std::string& address, Setup setup, BrowserWindow* window) {
  url = UrlRecord_New(address);
  request = LoadRequest_New();
  request->url = url.get();
  if (setup) setup(*request);
  result = 12345;
  return Async_CreateThread(Http_Load, std::make_unique<LoadData>(request.get(), &result), window);
}

int HttpTest::Run(const std::string& address, Setup setup, BrowserWindow* window) {
  Start(address, std::move(setup), window);
  PumpUntil([] { return !Async_AnyThreads(); });
  return result;
}

void HttpTest::PumpUntil(const std::function<bool()>& done) {
  ASSERT_TRUE(test::PumpUntil(loop, done));
}

}  // namespace kv::test

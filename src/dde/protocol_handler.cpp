// Loads through the program registered for a scheme; see protocol_handler.h.
#include "dde/protocol_handler.h"

#include "access/load_request.h"
#include "access/load_run.h"
#include "access/url_record.h"
#include "dde/args.h"
#include "dde/registrations.h"
#include "dde/viewer.h"

namespace kv {

namespace {

struct ProtocolLoad : FrameData {
  ProtocolLoad(LoadRequest* request, int* result) : request(request), result(result) {}
  LoadRequest* request;
  int* result;
  IpcResult answer;
};

}  // namespace

int Dde_ProtocolLoad(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT) return STATE_DONE;
  if (state == STATE_INIT) {
    if (Load_ThreadIsEnding()) return STATE_DONE;
    auto& plain = FrameData_As<LoadData>(data);
    auto load = std::make_unique<ProtocolLoad>(plain.request, plain.result);
    std::string url = plain.request->url ? plain.request->url->current : std::string();
    std::string scheme = url.substr(0, url.find(':'));
    DdeRegistration* handler =
        Dde_FindRegistration(RegistrationKind::kProtocol,
                             [&](const DdeRegistration& r) { return r.protocol == scheme; });
    if (!handler) {
      *load->result = -1;
      return STATE_DONE;
    }
    // The item the handler has always been sent: the URL, no file, window 1, no
    // flags, no form data or type, no progress program.
    std::string item = Dde_Quote(url) + ",\"\",1,0,\"\",\"\",\"\"";
    IpcResult* answer = &load->answer;
    data = std::move(load);
    Dde_PushRequest(handler->application, std::string(kVerbOpenUrl), std::move(item), answer);
    return 1;
  }
  auto& d = FrameData_As<ProtocolLoad>(data);
  std::optional<std::int32_t> taken =
      d.answer.status == IpcStatus::kOk ? Dde_ReadNumber(d.answer.data) : std::nullopt;
  *d.result = taken && *taken != 0 ? kLoadHandled : 0;
  return STATE_DONE;
}

}  // namespace kv

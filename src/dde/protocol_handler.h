// URL schemes handled by other programs (WWW_RegisterProtocol): the access protocol
// whose load hands the URL to the program registered for its scheme and waits for
// its answer without holding anything else up.
#pragma once

#include "core/async.h"

namespace kv {

// The load state function of every registered scheme, pushed with a LoadData. The
// program is sent WWW_OpenURL with the URL; a non-zero answer means it took the URL
// (kLoadHandled), anything else that the load failed (0), and a scheme nobody
// registered gives -1.
int Dde_ProtocolLoad(BrowserWindow* window, int state, FrameDataPtr& data);

}  // namespace kv

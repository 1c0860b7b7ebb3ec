// The automation interface as the helper-program side sees it: viewer programs
// that registered for a MIME type (WWW_RegisterViewer), the hand-shake with a
// viewer that must register before it is given a document, and the requests that
// wait for another program's answer.
//
// Whatever waits for an answer is a step of a cooperative thread: the request goes
// out asynchronously, the thread is blocked meanwhile (the rest of the browser goes
// on) and runs again with the answer, the failure or the time-out.
#pragma once

#include <string>
#include <string_view>

#include "access/format.h"
#include "ipc/ipc.h"

namespace kv {

struct BrowserWindow;

// Pushes onto the running thread a step that sends `item` as a request on `topic` to
// `application` and waits for the answer, which it leaves in *answer.
void Dde_PushRequest(std::string application, std::string topic, std::string item,
                     IpcResult* answer);

// Whether a program serves `application` now.
bool Dde_ViewerAlive(std::string_view application);
// A viewer is registered for the type and its program still answers. A registration
// whose program is gone is dropped (with the type when only the registration made
// it). The presentation dispatcher asks this.
bool Dde_ViewerRegistered(FormatAtom type);
// The program registered as the viewer of `type`, empty when none.
std::string Dde_ViewerOf(FormatAtom type);
// The type loses what a viewer registration gave it: a type made for the
// registration goes, another one forgets the viewer.
void Dde_ForgetViewerType(FormatAtom type);

// The hand-shake with a viewer program that was started for a document: it is
// asked to register (WWW_RegisterNow) and answers how many seconds it needs; the
// window's threads then wait until it says WWW_RegisterDone, or are destroyed when
// that time runs out. *registered is true once the viewer said it is done; false
// when it did not answer.
void Dde_PushRegisterNow(BrowserWindow* window, std::string application, bool* registered);
// Asks the viewer of `type` whether it shows `url` from its own cache
// (WWW_ViewDocCache): *shown is its answer (0 when the request fails), non-zero
// when no viewer is registered for the type.
void Dde_PushViewDocCache(BrowserWindow* window, std::string url, FormatAtom type, int* shown);
// Asks the viewer of `type` where the document of `url` is to be saved
// (WWW_QueryViewer): a file name it gives replaces *file_name.
void Dde_PushQueryViewer(std::string url, FormatAtom type, std::string* file_name);
// Tells the viewer of `type` that the document is in `file` (WWW_ViewDocFile);
// nothing is sent when no viewer is registered for the type.
void Dde_ViewDocFile(std::string_view file, std::string_view url, FormatAtom type, int window_id);

}  // namespace kv

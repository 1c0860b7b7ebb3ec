// The verbs the automation service answers, one handler per topic. A handler reads
// its arguments and returns the reply's data; nullopt makes the transaction fail
// (arguments that do not parse, a window that does not exist where the verb needs
// one). A verb without a reply answers with no data.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dde/args.h"

namespace kv {

struct BrowserWindow;

using VerbReply = std::optional<std::string>;
using VerbFn = VerbReply (*)(DdeArgs& args);

struct Verb {
  std::string_view topic;
  VerbFn handler;
};

// The verb of a topic (compared exactly), or null.
VerbFn Dde_FindVerb(std::string_view topic);

// Loads (verbs_load.cpp).
VerbReply Verb_OpenUrl(DdeArgs& args);
VerbReply Verb_ShowFile(DdeArgs& args);
VerbReply Verb_CancelTransaction(DdeArgs& args);
// Windows and text (verbs_windows.cpp).
VerbReply Verb_Activate(DdeArgs& args);
VerbReply Verb_ListWindows(DdeArgs& args);
VerbReply Verb_GetWindowInfo(DdeArgs& args);
VerbReply Verb_GetSelLine(DdeArgs& args);
VerbReply Verb_GetSelNeighborhood(DdeArgs& args);
VerbReply Verb_ParseAnchor(DdeArgs& args);
VerbReply Verb_QueryVersion(DdeArgs& args);
VerbReply Verb_Exit(DdeArgs& args);
// Registrations (verbs_register.cpp).
VerbReply Verb_RegisterUrlEcho(DdeArgs& args);
VerbReply Verb_UnRegisterUrlEcho(DdeArgs& args);
VerbReply Verb_RegisterWindowClose(DdeArgs& args);
VerbReply Verb_UnRegisterWindowClose(DdeArgs& args);
VerbReply Verb_RegisterProtocol(DdeArgs& args);
VerbReply Verb_UnRegisterProtocol(DdeArgs& args);
VerbReply Verb_RegisterViewer(DdeArgs& args);
VerbReply Verb_UnRegisterViewer(DdeArgs& args);
VerbReply Verb_RegisterDone(DdeArgs& args);

// The window a window id argument names: -1 is the top-most frame's.
BrowserWindow* Dde_WindowArg(int id);
// A URL from a client, its Japanese characters converted as for the home page when
// Japanese conversion is on.
std::string Dde_ConvertUrl(std::string_view url);

}  // namespace kv

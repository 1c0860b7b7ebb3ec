// The automation interface: other programs of the same user drive the browser over
// the IPC layer, and the browser tells them what happens.
//
// As a server the browser serves the service "ZEPHRA" (a second browser running at
// the same time serves "ZEPHRA-<its process id>") with one topic per verb
// ("WWW_OpenURL", "WWW_ListWindows", ...): the item of a request carries the verb's
// arguments (args.h) and the reply is a number, a list of numbers or text. Programs
// register for URL echoes, window closes, URL schemes and MIME types, and ask for
// the progress and the result of the loads they start. As a client the browser
// sends those notifications to each program's own service, topic = notification
// verb, asynchronously and in order per program (notifier.h), so a slow or dead
// program never holds the browser up. viewer.h is the side the helper programs
// call.
//
// Everything runs on the program's event loop, outside thread steps.
#pragma once

#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;

inline constexpr std::string_view kDdeServiceName = "ZEPHRA";

// Serves the service: "ZEPHRA", or "ZEPHRA-<pid>" when another program serves that
// already. The name is printed once to standard error ("kestravon: automation
// service NAME"). Installs the progress sink and the viewer check of the
// presentation dispatcher. False when no name can be served.
bool Dde_Start();
// Sends what is still waiting (at most about two seconds), stops serving and
// forgets every registration.
void Dde_Stop();
// The name served, empty when not serving.
const std::string& Dde_ServiceName();

// The program is ending: window closes say so from now on.
void Dde_SetExiting(bool exiting);

// The window record's calls (the load hooks). A load of the window ended (also an
// abort, and a load that started no thread): `outcome` 1 when the window shows the
// document, 0 when not. The window's transaction is answered to the program that
// asked for it. Then the URL echo goes to every program registered for it.
void Dde_LoadFinished(BrowserWindow* window, int outcome);
void Dde_UrlEcho(BrowserWindow* window);
// The window goes: the programs registered for its close are told.
void Dde_WindowClosing(BrowserWindow* window);

// Forgets every registration and notification and starts the transaction ids at 1
// (tests).
void Dde_Reset();

}  // namespace kv

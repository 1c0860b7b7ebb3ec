// The program's frames: opening a new browser window (its record and its
// frame), the frames in window-list order, the one last activated, closing the
// program, and the modal rule that disables every frame while a dialog holding
// the program-wide lock is open.
//
// Disabling is counted: each Shell_EnableAll(false, ...) is undone by one
// Shell_EnableAll(true, ...), and the frames come back only when every disable
// has been undone, so an error box raised by a load while a dialog holds the lock
// never re-enables the windows under that dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class FrameWindow;

// A new window with its frame, shown; with a URL, the URL loads into it. Only the
// first frame of a run takes the stored position; every frame the stored size.
// Null (after the message) when the record cannot be made. The frame deletes
// itself when it closes.
FrameWindow* Shell_OpenWindow(const std::string& url = {});
// The frames of the windows in the window list, in list order (newest first).
std::vector<FrameWindow*> Shell_Frames();
// The frame of a window, or null.
FrameWindow* Shell_FrameOf(BrowserWindow* window);
// The frame activated last (the newest when none was), or null.
FrameWindow* Shell_ActiveFrame();
// What frames tell the registry about themselves.
void Shell_FrameCreated(FrameWindow* frame);
void Shell_FrameActivated(FrameWindow* frame);
void Shell_FrameGone(FrameWindow* frame);

// Ends the program: the placement of the last activated frame is written, every
// window goes (first in the list first), the Hotlist and History windows close and
// the main loop ends. Asks nothing.
void Shell_Exit();
bool Shell_Exiting();
// The same without ending the main loop (it has ended already).
void Shell_EndWindows();
// Writes the frame's restored placement to the preferences file (not when it is
// minimised).
void Shell_SavePlacement(const FrameWindow& frame);
// The Yes/No question before the last window closes while work runs; the default
// asks with a message box. Tests answer it.
void Shell_SetExitQuestion(std::function<bool()> ask);
bool Shell_AskExit();

// Disables (false) or enables (true) every frame, counted. With `lock`, the
// program-wide modal lock is taken (refused, false, with a beep, when a dialog
// holds it already) or released.
bool Shell_EnableAll(bool enable, bool lock);
// Whether the frames are disabled now, and whether the lock is held (tests).
bool Shell_FramesDisabled();
bool Shell_ModalLockHeld();
// Installs the modal guard of deferred modal calls (disable around them).
void Shell_InstallModalGuard();

}  // namespace kv::shell

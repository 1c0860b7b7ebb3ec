// Help: the Help command of the frames, the image viewer and the sound player, and
// "Help Page" of the hidden window's menu. The help file (the Help_File preference,
// relative to the program directory) is an HTML page opened in a new document
// window. A help-engine file (".hlp") cannot be shown on this platform: asking for
// it gives a message that says so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;

// Opens a new document window on a URL; the shell installs it.
using HelpWindowOpener = std::function<void(const std::string& url)>;
void Help_SetWindowOpener(HelpWindowOpener opener);

void Help_ShowContents(BrowserWindow* window);
// At shut-down; nothing is left to close on this platform.
void Help_Quit();

// The URL of the help page: "file:///" + the program directory and the file name in
// URL form.
std::string Help_ContentsUrl(std::string_view program_directory, std::string_view help_file);
// True when the name's extension is ".hlp" in any case.
bool Help_IsHelpEngineFile(std::string_view help_file);

}  // namespace kv

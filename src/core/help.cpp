// Help; see help.h.
#include "core/help.h"

#include "core/error.h"
#include "core/file_url.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "core/str.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// A function-local static, so the opener exists before any caller reaches it, whatever order files
// are initialised in. It stays empty until Help_SetWindowOpener runs.
HelpWindowOpener& Opener() {
  static HelpWindowOpener opener;
  return opener;
}

// Each text is built once, on first use. The Japanese one goes through platform::Sjis, so it is in
// the same byte form as the other Japanese messages.
const std::string& CannotShowFormat(bool japanese) {
  static const std::string english =
      "The help file {1} is in a help-engine format that this program cannot show.  Set "
      "Help_File to an HTML page.";
  static const std::string japanese_text = platform::Sjis(
      "ヘルプファイル {1} はこのプログラムでは表示できない形式です.  Help_File に "
      "HTML ページを指定してください.");
  return japanese ? japanese_text : english;
}

}  // namespace

void Help_SetWindowOpener(HelpWindowOpener opener) {
  Opener() = std::move(opener);
}

bool Help_IsHelpEngineFile(std::string_view help_file) {
  // Only a dot after the last '/' or '\' counts as an extension. "docs.v2/readme" gives false,
  // while "help\MAIN.HLP" compares ".HLP" without case and gives true.
  auto dot = help_file.rfind('.');
  auto slash = help_file.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) {
    return false;
  }
  return Str_EqualNoCase(help_file.substr(dot), ".hlp");
}

std::string Help_ContentsUrl(std::string_view program_directory, std::string_view help_file) {
  // No separator is inserted between the two parts, so program_directory must already end with
  // one.
  return FileUrl_FromPath(std::string(program_directory) + std::string(help_file));
}

void Help_ShowContents(BrowserWindow* window) {
  const std::string& help_file = Prefs().help_file;
  // An empty Help_File preference shows nothing and reports nothing.
  if (help_file.empty()) return;
  const std::string& dir = Preferences_ProgramDirectory();
  if (Help_IsHelpEngineFile(help_file)) {
    bool japanese = Prefs().use_japanese_dlgmsg;
    Error_Report(window, kMsgText, Message_Format(CannotShowFormat(japanese), {dir + help_file}));
    return;
  }
  // Until the shell installs an opener, the command does nothing.
  if (Opener()) Opener()(Help_ContentsUrl(dir, help_file));
}

void Help_Quit() {}

}  // namespace kv

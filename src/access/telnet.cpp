// Telnet-like links; see telnet.h.
#include "access/telnet.h"

#include "access/format.h"
#include "access/load_request.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "platform/process.h"

namespace kv {

namespace {

// Message pairs: "connect to '%s'" and "connect to '%s' and log in as '%s'".

bool StartDetached(const std::vector<std::string>& argv) {
  // A pid of zero or below counts as a failed start: the launcher then returns false and
  // Url_TelnetLoad falls back to telling the user where to connect.
  platform::ProcessStart started = platform::Process_Start(argv);
  if (started.pid <= 0) return false;
  platform::Process_Detach(started.pid);
  return true;
}

// A function-local static, so the default is in place on first use and Telnet_SetLauncher can
// replace it through the returned reference.
ProgramLauncher& Launcher() {
  static ProgramLauncher launcher = StartDetached;
  return launcher;
}

// A host or user that the program gets as an argument: one word that cannot be
// taken for an option.
bool SafeArgument(std::string_view s) {
  // One bad byte rejects the whole value, e.g. "-l", "a b" or a value holding a control byte, DEL
  // or '"'; Url_TelnetLoad then shows the message instead of starting the program.
  if (s.starts_with('-')) return false;
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || c == '"') return false;
  }
  return true;
}

// `placeholders` is shared across all fields of one command line, so "rlogin %s -l %s" with host
// "h" and user "u" gives "rlogin", "h", "-l", "u". A '%' before any other byte, or at the end, is
// copied as it is.
std::string Substitute(std::string_view field, std::string_view host, std::string_view user,
                       int& placeholders) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 1 < field.size() && field[i + 1] == 's') {
      int n = placeholders++;
      // The third and any later "%s" take nothing.
      out += n == 0 ? host : n == 1 ? user : std::string_view();
      ++i;
    } else if (field[i] == '%' && i + 1 < field.size() && field[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> Telnet_CommandLine(std::string_view format,
                                                           std::string_view host,
                                                           std::string_view user) {
  std::vector<std::string> argv;
  int placeholders = 0;
  std::string_view cursor = format;
  while (auto field = Url_NextField(cursor)) {
    std::string arg = Substitute(*field, host, user, placeholders);
    // Only a field that was exactly "%s" is dropped: with an empty user, "%s" leaves no empty
    // argument, but "-l%s" still gives "-l".
    if (arg.empty() && *field == "%s") continue;
    argv.push_back(std::move(arg));
  }
  // A quoted empty first field ("") gives an empty program name, which counts as no program.
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  return argv;
}

void Telnet_SetLauncher(ProgramLauncher launcher) {
  // An empty function puts the default launcher back.
  Launcher() = launcher ? std::move(launcher) : ProgramLauncher(StartDetached);
}

int Url_TelnetLoad(BrowserWindow* window, LoadRequest* request) {
  if (!request || request->wanted_output == Format_Atom(kFormatInlineImage)) {
    return kLoadRefusedInline;
  }
  // A missing URL record resolves to an empty host, which goes straight to the message.
  std::string_view url = request->url ? std::string_view(request->url->current) : "";
  std::string host = Url_Resolve(url, "", URL_HOST);
  std::optional<std::string> user;
  // The last '@' ends the user part. "u:pw@h" gives user "u" and host "h"; "u@h", which has no
  // ':', gives user "u".
  if (auto at = host.rfind('@'); at != std::string::npos) {
    // A password never goes on a command line or into a message.
    user = host.substr(0, std::min(at, host.find(':')));
    host.erase(0, at + 1);
  }

  const std::string& program = Prefs().telnet_program;
  bool safe = !host.empty() && SafeArgument(host) && (!user || SafeArgument(*user));
  if (!program.empty() && safe) {
    auto argv = Telnet_CommandLine(program, host, user.value_or(""));
    // A preference with no program, or a failed start, falls through to the message below.
    if (argv && Launcher()(*argv)) return kLoadHandled;
  }
  if (user) {
    Error_Report(window, kMsgTelnetAs, host, *user);
  } else {
    Error_Report(window, kMsgTelnetTo, host);
  }
  // Handled in both cases: a failed start only changes what the user sees.
  return kLoadHandled;
}

}  // namespace kv

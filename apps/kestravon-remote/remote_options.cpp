// The command line of kestravon-remote; see remote_options.h.
#include "remote_options.h"

#include <charconv>
#include <map>
#include <string_view>

#include "dde/args.h"

namespace kv::remote {

namespace {

// Upper bound, one day in seconds, for --timeout and for listen's --for. Both pair it with a lower
// bound of 1.
constexpr int kMaxSeconds = 24 * 3600;

// Accepts only a whole decimal int with nothing around it. "12" gives 12 and "-1" gives -1. "",
// "12x", " 12", "+5" and values beyond int's range give nullopt, since from_chars takes neither
// leading space nor '+'.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Joins a relative path onto cwd with exactly one slash between them: cwd "/home/u" and "a.html"
// give "/home/u/a.html", and cwd "/" gives "/a.html". Absolute paths and the empty string come
// back unchanged, so an unset --save stays empty.
std::string Whole(const std::string& path, const std::string& cwd) {
  if (path.empty() || path.front() == '/') return path;
  return cwd + (cwd.ends_with('/') ? "" : "/") + path;
}

// Maps each command word to its Command. The transparent std::less<> lets find() compare the
// parsed std::string name against the string_view keys directly.
const std::map<std::string_view, Command, std::less<>> kCommands = {
    {"open", Command::kOpen},         {"show-file", Command::kShowFile},
    {"list", Command::kList},         {"info", Command::kInfo},
    {"activate", Command::kActivate}, {"selection", Command::kSelection},
    {"resolve", Command::kResolve},   {"cancel", Command::kCancel},
    {"version", Command::kVersion},   {"exit", Command::kExit},
    {"listen", Command::kListen},     {"raw", Command::kRaw},
};

// Reads the words of one command: options with their values, and the positional
// arguments in order.
class Reader {
 public:
  // Holds only a view of the words, so the caller's vector must outlive the reader. Every error it
  // reports lands in out_.error.
  Reader(std::span<const std::string> words, Parsed& out) : words_(words), out_(out) {}

  // Keeps only the first message, so a later failure cannot hide the cause. It always returns
  // false, so a caller can write return r.Fail(...).
  bool Fail(std::string message) {
    if (out_.error.empty()) out_.error = std::move(message);
    return false;
  }
  bool AtEnd() const { return at_ >= words_.size(); }
  // Precondition: !AtEnd(), which every caller checks first.
  const std::string& Next() { return words_[at_++]; }
  // Takes the next word whatever it looks like: with "--save --reload", --save gets "--reload" as
  // its file name. At the end of the words it records "OPTION needs a value".
  std::optional<std::string> Value(std::string_view option) {
    if (AtEnd()) {
      Fail(std::string(option) + " needs a value");
      return std::nullopt;
    }
    return Next();
  }
  // Reads the option's value and requires it to lie in [low, high], both inclusive. A missing
  // value leaves the "needs a value" error. A bad one reports the range and the text, e.g. "--for:
  // not a number from 1 to 86400: 0".
  std::optional<int> Number(std::string_view option, int low, int high) {
    auto text = Value(option);
    if (!text) return std::nullopt;
    auto n = ParseInt(*text);
    if (!n || *n < low || *n > high) {
      Fail(std::string(option) + ": not a number from " + std::to_string(low) + " to " +
           std::to_string(high) + ": " + *text);
      return std::nullopt;
    }
    return n;
  }

 private:
  std::span<const std::string> words_;
  // Index of the next unread word; only Next advances it.
  std::size_t at_ = 0;
  Parsed& out_;
};

// The options of one command; a word that is no option of it is a positional one.
bool ReadCommand(Reader& r, Options& o, std::vector<std::string>& positional) {
  // Consumes every word after the command name. An option is accepted only when the command flag
  // in its branch matches, so "--wait" after "list" falls through to the unknown-option branch.
  while (!r.AtEnd()) {
    const std::string& word = r.Next();
    bool open = o.command == Command::kOpen;
    bool show = o.command == Command::kShowFile;
    bool listen = o.command == Command::kListen;
    // The helpers store a value only when one was read. Their result becomes ok, so the loop stops
    // at the first bad value.
    auto set_int = [&](int& field, std::string_view name, int low, int high) {
      auto n = r.Number(name, low, high);
      if (n) field = *n;
      return n.has_value();
    };
    auto set_text = [&](std::string& field, std::string_view name) {
      auto v = r.Value(name);
      if (v) field = *v;
      return v.has_value();
    };
    bool ok = true;
    // --new, --top and --window all write the same field, so whichever comes last on the line
    // wins.
    if (open && word == "--new") {
      o.window = 0;
    } else if (open && word == "--top") {
      o.window = -1;
    } else if ((open || show) && word == "--window") {
      ok = set_int(o.window, word, -1, 0x7fffffff);
    } else if (open && word == "--save") {
      ok = set_text(o.save_to, word);
    } else if (open && word == "--reload") {
      // The flag bits combine with OR: --reload --background gives flags 5, and repeating an
      // option changes nothing.
      o.flags |= 1;
    } else if (open && word == "--reload-images") {
      o.flags |= 2;
    } else if (open && word == "--background") {
      o.flags |= 4;
    } else if (open && word == "--post") {
      // post is optional rather than a plain string, so even an empty value ("--post ''") counts
      // as a body and makes Remote_Request send post_type.
      auto v = r.Value(word);
      ok = v.has_value();
      if (v) o.post = *v;
    } else if (open && word == "--post-type") {
      ok = set_text(o.post_type, word);
    } else if ((open || show) && word == "--wait") {
      o.wait = true;
    } else if (open && word == "--progress") {
      o.progress = true;
    } else if (show && word == "--type") {
      ok = set_text(o.type, word);
    } else if (show && word == "--as-url") {
      ok = set_text(o.as_url, word);
    } else if (o.command == Command::kSelection && word == "--widen") {
      o.widen = true;
    } else if (listen && word == "--echo") {
      o.echo = true;
    } else if (listen && word == "--close") {
      // Each --close adds one window id, with -1 meaning the top-most window. Ids may repeat, and
      // each occurrence becomes a registration of its own.
      int id = 0;
      ok = set_int(id, word, -1, 0x7fffffff);
      o.close.push_back(id);
    } else if (listen && word == "--protocol") {
      std::string scheme;
      ok = set_text(scheme, word);
      o.protocols.push_back(scheme);
    } else if (listen && word == "--viewer") {
      std::string type;
      ok = set_text(type, word);
      o.viewers.push_back(type);
    } else if (listen && word == "--for") {
      ok = set_int(o.for_seconds, word, 1, kMaxSeconds);
    } else if (word.starts_with("--") && word.size() > 2) {
      return r.Fail("unknown option " + word);
    } else {
      positional.push_back(word);
    }
    if (!ok) return false;
  }
  return true;
}

// How many positional arguments each command takes, at least and at most.
std::pair<std::size_t, std::size_t> Arity(Command c) {
  // Example: raw accepts both "raw VERB" and "raw VERB ITEM"; list, selection, version, exit and
  // listen take no positional arguments.
  switch (c) {
    case Command::kOpen:
    case Command::kShowFile:
    case Command::kActivate:
    case Command::kCancel:
      return {1, 1};
    case Command::kInfo:
      return {0, 1};
    case Command::kResolve:
      return {2, 2};
    case Command::kRaw:
      return {1, 2};
    default:
      return {0, 0};
  }
}

std::string Number(int n) {
  return std::to_string(n);
}

}  // namespace

// Bad input never throws. On error, options stays nullopt and error holds the first message;
// --help returns before any other check.
Parsed Remote_Parse(std::span<const std::string> arguments, const std::string& cwd) {
  Parsed out;
  Options o;
  Reader r(arguments, out);
  // Global options, then the command.
  std::string name;
  // Global options must come before the command: the first word that is not one of them becomes
  // the command name. So "--timeout 5 open u" works, but "open u --timeout 5" fails as an unknown
  // option of open.
  while (!r.AtEnd()) {
    const std::string& word = r.Next();
    if (word == "--help" || word == "-h") {
      out.help = true;
      return out;
    }
    if (word == "--service") {
      auto v = r.Value(word);
      if (!v) return out;
      // Checked as a byte count, so both "" and a 256-byte name are usage errors.
      if (v->empty() || v->size() > 255) {
        r.Fail("--service: a name of 1 to 255 bytes");
        return out;
      }
      o.service = *v;
    } else if (word == "--timeout") {
      auto n = r.Number(word, 1, kMaxSeconds);
      if (!n) return out;
      o.timeout_seconds = *n;
    } else if (word == "--bench") {
      auto n = r.Number(word, 1, 1000000);
      if (!n) return out;
      o.bench = *n;
    } else {
      name = word;
      break;
    }
  }
  // Reached by an empty argument list, by only global options, or by an empty first word.
  if (name.empty()) {
    r.Fail("no command");
    return out;
  }
  auto found = kCommands.find(name);
  if (found == kCommands.end()) {
    r.Fail("unknown command " + name);
    return out;
  }
  o.command = found->second;
  std::vector<std::string> positional;
  if (!ReadCommand(r, o, positional)) return out;
  // Arity is checked only after all options are read, so options and positional words may
  // interleave, as in "open --new URL".
  auto [least, most] = Arity(o.command);
  if (positional.size() < least || positional.size() > most) {
    r.Fail(name + ": " + (positional.size() < least ? "missing" : "too many") + " arguments");
    return out;
  }
  switch (o.command) {
    case Command::kOpen:
      o.url = positional[0];
      // Only --save is made whole here; an empty one stays empty, as Whole leaves it unchanged.
      o.save_to = Whole(o.save_to, cwd);
      if (o.progress) o.wait = true;  // the progress ends with the result
      break;
    case Command::kShowFile:
      o.file = Whole(positional[0], cwd);
      break;
    case Command::kInfo:
    case Command::kActivate:
    case Command::kCancel:
      // Only info may omit its ID, and then number stays -1. The value is checked only for fitting
      // an int, not for any range.
      if (!positional.empty()) {
        auto n = ParseInt(positional[0]);
        if (!n) {
          r.Fail(name + ": not a number: " + positional[0]);
          return out;
        }
        o.number = *n;
      }
      break;
    case Command::kResolve:
      o.url = positional[0];
      o.base = positional[1];
      break;
    case Command::kRaw:
      o.topic = positional[0];
      if (positional.size() > 1) o.item = positional[1];
      break;
    case Command::kListen:
      // A listen with no registration at all is refused, because nothing would ever be sent to it.
      if (!o.echo && o.close.empty() && o.protocols.empty() && o.viewers.empty()) {
        r.Fail("listen: nothing to listen for (--echo, --close, --protocol, --viewer)");
        return out;
      }
      break;
    default:
      break;
  }
  // Runs after --progress has forced wait, so open --progress combined with --bench is refused
  // too.
  if (o.bench > 0 && (o.command == Command::kListen || o.command == Command::kExit || o.wait)) {
    r.Fail("--bench repeats a request that waits for nothing else");
    return out;
  }
  out.options = std::move(o);
  return out;
}

const char* Remote_Usage() {
  return "usage: kestravon-remote [--service NAME] [--timeout S] [--bench N] COMMAND ...\n"
         "  open URL [--new|--window ID|--top] [--save FILE] [--reload] [--reload-images]\n"
         "           [--background] [--post DATA [--post-type TYPE]] [--wait] [--progress]\n"
         "  show-file FILE [--type T] [--as-url URL] [--window ID] [--wait]\n"
         "  list | info [ID] | activate ID | selection [--widen] | resolve URL BASE\n"
         "  cancel TXN | version | exit\n"
         "  listen [--echo] [--close ID]... [--protocol SCHEME]... [--viewer TYPE]... [--for S]\n"
         "  raw VERB [ITEM]\n"
         "Window ids: -1 is the top-most window, 0 (open) a new one. Output is one line per\n"
         "result or event, tab-separated. Exit: 0 done, 1 the verb or the load failed,\n"
         "2 usage, 3 no browser serves the service, 4 time-out.\n";
}

// Builds the topic and a comma-separated item: strings go through Dde_Quote, numbers as decimal
// text. For "open u" with defaults the item is
// Dde_Quote("u"),Dde_Quote(""),-1,0,Dde_Quote(""),Dde_Quote(""),Dde_Quote(""). --progress puts own
// in the seventh field, and --wait appends own as an eighth.
Request Remote_Request(const Options& o, const std::string& own) {
  switch (o.command) {
    case Command::kOpen: {
      std::string item = Dde_Quote(o.url) + "," + Dde_Quote(o.save_to) + "," + Number(o.window) +
                         "," + Number(o.flags) + "," + Dde_Quote(o.post.value_or("")) + "," +
                         Dde_Quote(o.post ? o.post_type : std::string()) + "," +
                         Dde_Quote(o.progress ? own : std::string());
      if (o.wait) item += "," + Dde_Quote(own);
      return {"WWW_OpenURL", item};
    }
    case Command::kShowFile:
      return {"WWW_ShowFile", Dde_Quote(o.file) + "," + Dde_Quote(o.type) + "," + Number(o.window) +
                                  "," + Dde_Quote(o.as_url) + "," +
                                  Dde_Quote(o.wait ? own : std::string())};
    case Command::kList:
      return {"WWW_ListWindows", ""};
    case Command::kInfo:
      return {"WWW_GetWindowInfo", Number(o.number)};
    case Command::kActivate:
      // The trailing ",0" is a fixed second field sent with every activate.
      return {"WWW_Activate", Number(o.number) + ",0"};
    case Command::kSelection:
      // Both selection verbs take "0" as their item.
      return {o.widen ? "WWW_GetSelNeighborhood" : "WWW_GetSelLine", "0"};
    case Command::kResolve:
      return {"WWW_ParseAnchor", Dde_Quote(o.url) + "," + Dde_Quote(o.base)};
    case Command::kCancel:
      return {"WWW_CancelTransaction", Number(o.number)};
    case Command::kVersion:
      return {"WWW_QueryVersion", "0,0"};
    case Command::kExit:
      return {"WWW_Exit", ""};
    case Command::kRaw:
      return {o.topic, o.item};
    // listen sends no single request (its requests come from Remote_Registrations), so this case
    // yields an empty topic and item.
    case Command::kListen:
      break;
  }
  return {};
}

// Each registration is paired with an undo carrying the same item, except that the viewer
// registration adds a ",0" field its undo lacks. The order is echo, then closes, protocols and
// viewers as given on the command line.
std::vector<Registration> Remote_Registrations(const Options& o, const std::string& own) {
  std::vector<Registration> out;
  std::string me = Dde_Quote(own);
  if (o.echo) out.push_back({{"WWW_RegisterURLEcho", me}, {"WWW_UnRegisterURLEcho", me}});
  for (int id : o.close) {
    std::string item = me + "," + Number(id);
    out.push_back({{"WWW_RegisterWindowClose", item}, {"WWW_UnRegisterWindowClose", item}});
  }
  for (const std::string& scheme : o.protocols) {
    std::string item = me + "," + Dde_Quote(scheme);
    out.push_back({{"WWW_RegisterProtocol", item}, {"WWW_UnRegisterProtocol", item}});
  }
  for (const std::string& type : o.viewers) {
    std::string item = me + "," + Dde_Quote(type);
    out.push_back({{"WWW_RegisterViewer", item + ",0"}, {"WWW_UnRegisterViewer", item}});
  }
  return out;
}

}  // namespace kv::remote

// Lines of kestravon-remote's output; see remote_text.h.
#include "remote_text.h"

#include "dde/args.h"
#include "platform/text_codec.h"

namespace kv::remote {

namespace {

// Replaces each tab, CR and LF with a space, e.g. "a\tb\r\n" becomes "a b  ", so a field can never
// split its line or shift the fields after it.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// Tab-separated, with no leading or trailing tab.
std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) {
    if (!line.empty()) line += '\t';
    line += f;
  }
  return line;
}

// The arguments of an item by a pattern: 's' a string, 'n' a number (as text).
std::optional<std::vector<std::string>> Fields(std::string_view item, std::string_view pattern) {
  // Reads the item's arguments in pattern order; any argument that does not read as the kind asked
  // for makes the whole result nullopt. Numbers come back as decimal text: pattern "ns" on 3 and
  // "x" gives {"3", "x"}. Arguments beyond the pattern are not examined.
  DdeArgs args(item);
  std::vector<std::string> out;
  for (char kind : pattern) {
    if (kind == 's') {
      auto s = args.String();
      if (!s) return std::nullopt;
      out.push_back(std::move(*s));
    } else {
      auto n = args.Number();
      if (!n) return std::nullopt;
      out.push_back(std::to_string(*n));
    }
  }
  return out;
}

// A text reply: its characters, without the terminating zero byte some carry.
std::string_view Text(std::string_view data) {
  // Strips every trailing zero byte: "abc\0\0" gives "abc", and an all-zero reply becomes empty.
  while (!data.empty() && data.back() == '\0')
    data.remove_suffix(1);
  return data;
}

// True when no byte below 0x20 other than tab, CR or LF remains once trailing zeros are dropped.
// Bytes from 0x80 up count as printable, so Shift-JIS text passes.
bool Printable(std::string_view data) {
  for (char c : Text(data)) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

std::string Remote_TextField(std::string_view sjis) {
  // Converts first and flattens afterwards, so line breaks in the converted text also become
  // spaces.
  return OneLine(platform::EngineToUtf8(sjis, platform::TextMode::kShiftJis, 0xA0));
}

std::string Remote_ByteField(std::string_view bytes) {
  return OneLine(std::string(bytes));
}

// Reads exactly two numbers, transaction then window; if either is missing the result is nullopt.
std::optional<Result> Remote_ReadResult(std::string_view item) {
  DdeArgs args(item);
  auto transaction = args.Number();
  auto window = args.Number();
  if (!transaction || !window) return std::nullopt;
  return Result{*transaction, *window};
}

std::optional<std::string> Remote_EventLine(std::string_view topic, std::string_view item) {
  std::optional<std::vector<std::string>> f;
  // Each known topic has a fixed pattern and output tag; an unknown topic or an item that does not
  // match gives nullopt. Status texts go through Remote_TextField, while URLs, file names and
  // types go through Remote_ByteField.
  if (topic == "WWW_OpenURLResult" || topic == "WWW_ShowFileResult") {
    if ((f = Fields(item, "nn"))) return Join({"result", (*f)[0], (*f)[1]});
  } else if (topic == "WWW_BeginProgress") {
    if ((f = Fields(item, "ns"))) return Join({"begin", (*f)[0], Remote_TextField((*f)[1])});
  } else if (topic == "WWW_MakingProgress") {
    if ((f = Fields(item, "nsn"))) {
      return Join({"progress", (*f)[0], Remote_TextField((*f)[1]), (*f)[2]});
    }
  } else if (topic == "WWW_EndProgress") {
    if ((f = Fields(item, "n"))) return Join({"end", (*f)[0]});
  } else if (topic == "WWW_URLEcho") {
    if ((f = Fields(item, "ssn"))) {
      return Join({"echo", Remote_ByteField((*f)[0]), Remote_ByteField((*f)[1]), (*f)[2]});
    }
  } else if (topic == "WWW_WindowClose") {
    if ((f = Fields(item, "nn"))) return Join({"close", (*f)[0], (*f)[1]});
  } else if (topic == "WWW_OpenURL") {
    if ((f = Fields(item, "s"))) return Join({"open", Remote_ByteField((*f)[0])});
  } else if (topic == "WWW_ViewDocFile") {
    if ((f = Fields(item, "sssn"))) {
      return Join({"viewer-file", Remote_ByteField((*f)[0]), Remote_ByteField((*f)[1]),
                   Remote_ByteField((*f)[2]), (*f)[3]});
    }
  } else if (topic == "WWW_ViewDocCache") {
    if ((f = Fields(item, "sn"))) return Join({"viewer-cache", Remote_ByteField((*f)[0]), (*f)[1]});
  } else if (topic == "WWW_QueryViewer") {
    if ((f = Fields(item, "ss"))) {
      return Join({"viewer-query", Remote_ByteField((*f)[0]), Remote_ByteField((*f)[1])});
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> Remote_ReplyLines(std::string_view topic,
                                                          std::string_view data) {
  if (topic == "WWW_ListWindows") {
    std::vector<std::int32_t> numbers = Dde_ReadNumbers(data);
    // The first number counts the ids that follow: 2, 5, 7 gives lines "5" and "7", while 3, 5, 7
    // is rejected.
    if (numbers.empty() || numbers.size() != static_cast<std::size_t>(numbers[0]) + 1) {
      return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 1; i < numbers.size(); ++i)
      lines.push_back(std::to_string(numbers[i]));
    return lines;
  }
  if (topic == "WWW_GetWindowInfo") {
    auto f = Fields(Text(data), "ss");
    if (!f) return std::nullopt;
    return std::vector<std::string>{Join({Remote_ByteField((*f)[0]), Remote_TextField((*f)[1])})};
  }
  if (topic == "WWW_ParseAnchor") {
    auto f = Fields(Text(data), "s");
    if (!f) return std::nullopt;
    return std::vector<std::string>{Remote_ByteField((*f)[0])};
  }
  if (topic == "WWW_QueryVersion") {
    auto f = Fields(Text(data), "nns");
    if (!f) return std::nullopt;
    return std::vector<std::string>{Join({(*f)[0], (*f)[1], Remote_ByteField((*f)[2])})};
  }
  if (topic == "WWW_GetSelLine" || topic == "WWW_GetSelNeighborhood") {
    // Start and end, each followed by a tab, then the text (whose lines stay lines).
    std::string_view text = Text(data);
    // Start and end are copied unchanged, tabs included. Only the text after the second tab is
    // converted, and a CR is dropped only when an LF follows it: "0\t5\tab\r\ncd" gives
    // "0\t5\tab\ncd", returned as one string.
    std::size_t first = text.find('\t');
    std::size_t second = first == std::string_view::npos ? first : text.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string body =
        platform::EngineToUtf8(text.substr(second + 1), platform::TextMode::kShiftJis, 0xA0);
    std::string lf;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
      lf += body[i];
    }
    return std::vector<std::string>{std::string(text.substr(0, second + 1)) + lf};
  }
  // These verbs answer with a single number, so the reply must be exactly four bytes.
  for (std::string_view number_topic :
       {"WWW_OpenURL", "WWW_ShowFile", "WWW_Activate", "WWW_CancelTransaction",
        "WWW_RegisterURLEcho", "WWW_RegisterWindowClose", "WWW_RegisterProtocol",
        "WWW_RegisterViewer"}) {
    if (topic != number_topic) continue;
    auto n = Dde_ReadNumber(data);
    if (!n || data.size() != 4) return std::nullopt;
    return std::vector<std::string>{std::to_string(*n)};
  }
  // Another verb's reply: text when it reads as text, else its numbers.
  if (data.empty()) return std::vector<std::string>{};
  // A four-byte reply is read as a number when it holds control bytes or only zeros; "abcd" stays
  // text.
  if (data.size() == 4 && (!Printable(data) || Text(data).empty())) {
    return std::vector<std::string>{std::to_string(*Dde_ReadNumber(data))};
  }
  if (Printable(data)) return std::vector<std::string>{std::string(Text(data))};
  // Neither readable as text nor four bytes long: every number in the data is printed,
  // tab-separated, on one line.
  std::vector<std::string> fields;
  for (std::int32_t n : Dde_ReadNumbers(data))
    fields.push_back(std::to_string(n));
  return std::vector<std::string>{Join(fields)};
}

}  // namespace kv::remote

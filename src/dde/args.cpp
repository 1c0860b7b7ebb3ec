// Arguments, quoting and number replies; see args.h.
#include "dde/args.h"

#include "core/dbcs.h"

namespace kv {

namespace {

// A Shift-JIS lead byte and its second byte are one character: a second byte may
// be 0x5C and is no backslash then. Only a byte that can be a second byte pairs
// with a lead, so a quote or comma after a stray lead byte (UTF-8 text) still counts.
std::size_t CharLength(std::string_view s, std::size_t i) {
  if (!Dbcs_IsLead(s[i]) || i + 1 >= s.size()) return 1;
  auto second = static_cast<unsigned char>(s[i + 1]);
  return second >= 0x40 && second != 0x7F && second <= 0xFC ? 2 : 1;
}

// Reads a whole 32-bit number in C's notation. A leading '-' negates modulo 2^32, as
// the C library's unsigned conversion does, so "-1" is all bits set.
std::optional<std::int32_t> ParseNumber(std::string_view s) {
  if (s.empty()) return 0;
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  unsigned base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : s) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // A number that does not fit would silently name another window.
    if (value > 0xffffffffull) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

DdeArgs::DdeArgs(std::string_view item) {
  Arg arg;
  bool quoted = false;
  bool seen_text = false;  // something other than a space since the argument began
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (CharLength(item, i) == 2) {
      arg.text.append(item.substr(i, 2));
      arg.closes_quoted = false;
      seen_text = true;
      ++i;
      continue;
    }
    char c = item[i];
    if (!quoted && c == ',') {
      args_.push_back(std::move(arg));
      arg = Arg();
      seen_text = false;
      continue;
    }
    if (!quoted && c == ' ') continue;
    if (c == '\\' && quoted) {
      std::size_t run = 0;
      while (i + run < item.size() && item[i + run] == '\\')
        ++run;
      bool before_quote = i + run < item.size() && item[i + run] == '"';
      if (!before_quote) {
        arg.text.append(run, '\\');
        i += run - 1;
        arg.closes_quoted = false;
        seen_text = true;
        continue;
      }
      arg.text.append(run / 2, '\\');
      i += run;  // now at the quote
      if (run % 2 == 1) {
        arg.text.push_back('"');
        arg.closes_quoted = false;
        seen_text = true;
        continue;
      }
      c = '"';  // an even run: the quote that follows is a real one
    }
    if (c == '"') {
      arg.has_quote = true;
      if (!quoted && !seen_text) arg.opens_quoted = true;
      quoted = !quoted;
      arg.closes_quoted = !quoted;
      seen_text = true;
      continue;
    }
    arg.text.push_back(c);
    arg.closes_quoted = false;
    seen_text = true;
  }
  // A quote left open runs to the end of the item and closes nothing.
  if (quoted) arg.closes_quoted = false;
  args_.push_back(std::move(arg));
}

std::optional<std::string> DdeArgs::String() {
  if (next_ >= args_.size()) return std::nullopt;
  Arg& arg = args_[next_++];
  if (!arg.has_quote && arg.text.empty()) return std::string();
  if (!arg.opens_quoted || !arg.closes_quoted) return std::nullopt;
  return std::move(arg.text);
}

std::optional<std::int32_t> DdeArgs::Number() {
  if (next_ >= args_.size()) return std::nullopt;
  const Arg& arg = args_[next_++];
  if (arg.has_quote) return std::nullopt;
  return ParseNumber(arg.text);
}

std::string Dde_Quote(std::optional<std::string_view> text) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  std::string_view t = text.value_or(std::string_view());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (CharLength(t, i) == 2) {
      out.append(backslashes, '\\');
      backslashes = 0;
      out.append(t.substr(i, 2));
      ++i;
      continue;
    }
    char c = t[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  // Before the closing quote every backslash is doubled, so none escapes it.
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string Dde_NumberReply(std::int32_t value) {
  std::int32_t one[] = {value};
  return Dde_NumbersReply(one);
}

std::string Dde_NumbersReply(std::span<const std::int32_t> values) {
  std::string out;
  out.reserve(values.size() * 4);
  for (std::int32_t v : values) {
    auto bits = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<char>((bits >> shift) & 0xff));
  }
  return out;
}

std::optional<std::int32_t> Dde_ReadNumber(std::string_view data) {
  if (data.size() < 4) return std::nullopt;
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i)
    bits = bits << 8 | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(bits);
}

std::vector<std::int32_t> Dde_ReadNumbers(std::string_view data) {
  std::vector<std::int32_t> out;
  for (std::size_t at = 0; at + 4 <= data.size(); at += 4)
    out.push_back(*Dde_ReadNumber(data.substr(at, 4)));
  return out;
}

}  // namespace kv

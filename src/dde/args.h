// The text of automation transactions: the comma-separated arguments of an item,
// the quoting of strings in replies and notifications, and number replies.
//
// An argument ends at a comma outside double quotes. Outside quotes spaces do not
// count; inside them every byte stays. A string argument is enclosed in double
// quotes (an empty argument is the empty string); a number argument is not, and is
// read in C's notation (decimal, "0x" hexadecimal, leading-zero octal, "-1" for all
// bits set). Inside quotes a backslash is an ordinary byte except in a run of
// backslashes just before a double quote: there each pair stands for one backslash,
// and an odd one left over makes the quote a literal double quote. So \" is a
// double quote, and the quoter can write every text, one that ends in a backslash
// included, so that it reads back exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DdeArgs {
 public:
  explicit DdeArgs(std::string_view item);

  // The next argument as a string: nullopt when it is not enclosed in double quotes
  // (or when there is none left). An empty argument is the empty string.
  std::optional<std::string> String();
  // The next argument as a 32-bit number: nullopt when it is quoted, is not a whole
  // number, does not fit 32 bits, or when there is none left. Empty is 0.
  std::optional<std::int32_t> Number();
  // Whether another argument follows (for optional ones).
  bool More() const { return next_ < args_.size(); }
  std::size_t size() const { return args_.size(); }

 private:
  struct Arg {
    std::string text;  // quotes taken out, escapes resolved, outside spaces dropped
    bool opens_quoted = false;
    bool closes_quoted = false;
    bool has_quote = false;
  };
  std::vector<Arg> args_;
  std::size_t next_ = 0;
};

// A string in double quotes, readable by DdeArgs::String; nullopt gives "".
std::string Dde_Quote(std::optional<std::string_view> text);

// A number reply: a signed 32-bit integer, little-endian.
std::string Dde_NumberReply(std::int32_t value);
std::string Dde_NumbersReply(std::span<const std::int32_t> values);
// The first number of a reply; nullopt when it has fewer than 4 bytes.
std::optional<std::int32_t> Dde_ReadNumber(std::string_view data);
// Every whole number of a reply, in order.
std::vector<std::int32_t> Dde_ReadNumbers(std::string_view data);

}  // namespace kv

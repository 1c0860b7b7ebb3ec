// The program's one formatter for user-visible messages: typed and positional.
//
// In a format only placeholders are special:
//   {1}, {2}, ...   the argument of that number: text as it stands, a number in
//                   decimal;
//   {1:x}           a number in lower-case hexadecimal; {1:08x} pads it with zeros
//                   to eight digits;
//   {{              a literal '{'.
// A placeholder names its argument, so a translation may put the arguments in
// another order than the caller gives them. Arguments are only ever inserted: text
// from outside (a URL, a server's words) holding "%s" or "{1}" comes out as it is.
// A placeholder whose argument is missing, or of the other type, is left empty.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kv {

// An argument is a view of text or a number; it lives as long as the call it is
// passed to.
class MessageArg {
 public:
  MessageArg(std::string_view text) : text_(text) {}
  MessageArg(const char* text) : text_(text ? std::string_view(text) : std::string_view()) {}
  MessageArg(const std::string& text) : text_(text) {}
  MessageArg(int number) : is_number_(true), number_(number) {}
  MessageArg(long number) : is_number_(true), number_(number) {}
  MessageArg(long long number) : is_number_(true), number_(number) {}
  MessageArg(unsigned number) : is_number_(true), number_(number) {}
  MessageArg(unsigned long number) : is_number_(true), number_(static_cast<long long>(number)) {}

  bool is_number() const { return is_number_; }
  std::string_view text() const { return text_; }
  long long number() const { return number_; }

 private:
  bool is_number_ = false;
  std::string_view text_;
  long long number_ = 0;
};

std::string Message_Format(std::string_view format, std::span<const MessageArg> args);
inline std::string Message_Format(std::string_view format, std::initializer_list<MessageArg> args) {
  return Message_Format(format, std::span<const MessageArg>(args.begin(), args.size()));
}

}  // namespace kv

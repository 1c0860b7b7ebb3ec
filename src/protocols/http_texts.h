// The texts of the HTTP client and the security module calls, in English and
// Japanese (Shift-JIS, converted once). Status texts follow the menu language,
// messages the language of dialogs and messages.
#pragma once

#include <string>
#include <string_view>

namespace kv {

enum class HttpText {
  // Status texts.
  kConnecting,     // "Connecting to HTTP server"
  kSending,        // "Sending command"
  kPreprocessing,  // "Preprocessing Client Request"
  kProcessing,     // "Processing Server Response"
  // Messages (pair 49).
  kAuthenticationRequired,
  kNoAuthenticationMethod,
  kPaymentRequired,
  kNoPaymentMethod,
  kTooManyAttempts,
  kEnvelopeRefused,  // {1}: the module, {2}: the program
  kUnwrapRefused,    // {1}: the module, {2}: the program
  kNoReplacement,    // {1}: the module
  kProxyNotStarted,  // followed by the program's path
  kTooLarge,         // {1}: the URL
  kUnknownCoding,    // {1}: the URL, {2}: the content coding
  kBrokenCoding,     // {1}: the URL
  kTimeLimit,        // {1}: the URL, {2}: the limit in seconds
  kFtpLoginFailed,   // {1}: the user name; also the login dialog's message
  kFtpPasswordFor,   // {1}: the user name; the password dialog's message
};

// The text in the language its kind follows.
const std::string& Http_TextOf(HttpText text);

// The program's name in the module messages.
inline constexpr std::string_view kHttpProgramName = "KESTRAVON";

}  // namespace kv

// The message table: every text the error reporting shows, in English and Japanese.
//
//   - 54 message pairs, numbered as callers of Error_Report name them (pair 7: no
//     address for a system, pair 36: could not be found, ...); pair k has its
//     Japanese text at table index 2k and its English one at 2k + 1;
//   - the texts of internal failures, numbered 65280 to 65300 in English, each
//     Japanese twin 32 higher;
//   - the operations named in out-of-memory messages (pair 0).
// Texts are in the placeholder syntax of message_format.h and, once read, in engine
// bytes (Japanese in Shift-JIS). Formats never come from outside the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr int kMessagePairCount = 54;

// Every pair by its meaning; callers name pairs only through these.
enum MessagePair : int {
  kMsgOutOfMemory = 0,        // operation
  kMsgOutOfMemoryDetail = 1,  // two texts
  kMsgSaveFailed = 2,         // file
  kMsgViewerFileFailed = 3,   // file
  kMsgClipboardFailed = 4,
  kMsgNetworkInit = 5,
  kMsgBadPreferences = 6,
  kMsgNoAddress = 7,  // host
  kMsgLookupTimedOut = 8,
  kMsgLookupNotConfigured = 9,
  kMsgConnectionClosed = 10,
  kMsgNoDataInTime = 11,
  kMsgCannotConnect = 12,
  kMsgCannotSend = 13,
  kMsgNoConnectionsLeft = 14,
  kMsgBadClose = 15,
  kMsgNewsNotConfigured = 16,
  kMsgNewsNotAllowed = 17,  // server
  kMsgNoSuchGroup = 18,
  kMsgBadArticleRange = 19,
  kMsgNoArticles = 20,  // group
  kMsgNoXhdr = 21,
  kMsgLoadFailed = 22,     // URL
  kMsgPictureFailed = 23,  // URL
  kMsgNoUrl = 24,
  kMsgMapNeedsImage = 25,
  kMsgUnexpectedFormat = 26,  // format, wanted format
  kMsgNotUnderstood = 27,     // URL
  kMsgBadAuthorization = 28,  // URL
  kMsgBadRequest = 29,        // URL
  kMsgPaymentRequired = 30,   // URL
  kMsgForbidden = 31,         // URL
  kMsgServerNotFound = 32,    // URL
  kMsgNoContent = 33,         // URL
  kMsgServerError = 34,       // URL
  kMsgNoPassiveMode = 35,
  kMsgNotFound = 36,       // name
  kMsgNoProtocol = 37,     // URL
  kMsgTelnetTo = 38,       // host
  kMsgTelnetAs = 39,       // host, user
  kMsgMailTo = 40,         // address
  kMsgUnknownScheme = 41,  // scheme
  kMsgTextNotFound = 42,   // text
  kMsgViewerFailed = 43,   // file
  kMsgAbortedForInput = 44,
  kMsgHotlistDuplicate = 45,
  kMsgAutomationBusy = 46,
  kMsgBadImage = 47,
  kMsgUnexpected = 48,  // two texts
  kMsgText = 49,        // "{1}{2}": for text the caller has in the right language already
  kMsgNoSoundDevice = 50,
  kMsgSoundNoMemory = 51,
  kMsgBadSound = 52,
  kMsgSoundBusy = 53,
};

// The format of a pair in one language; pairs outside the table give pair 49.
const std::string& Messages_Pair(int pair, bool japanese);
// The format at a table index (2k Japanese, 2k + 1 English); out of range: index 99.
const std::string& Messages_Entry(int index);
// The same entry as written in the program, in UTF-8 (to check the conversion).
std::string_view Messages_EntrySource(int index);

// Internal failures.
inline constexpr int kSysFeatureNotImplementedCommand = 65280;  // routine, command number
inline constexpr int kSysFeatureNotImplemented = 65281;         // routine
inline constexpr int kSysCannotLoadMenu = 65282;
inline constexpr int kSysCannotSetMenu = 65283;
inline constexpr int kSysCannotCreateMdiWindow = 65284;  // class name
inline constexpr int kSysCannotCreateWindow = 65285;     // class name
inline constexpr int kSysCannotRegisterClass = 65286;    // class name
inline constexpr int kSysCannotCreateFont = 65287;       // font name, point size
inline constexpr int kSysCannotAllocate = 65288;
inline constexpr int kSysCannotStartDialog = 65289;
inline constexpr int kSysCannotCreatePalette = 65290;
inline constexpr int kSysCannotSelectPalette = 65291;
inline constexpr int kSysCannotRealizePalette = 65292;
inline constexpr int kSysCannotAnimatePalette = 65293;
inline constexpr int kSysCannotSetPaletteEntries = 65294;
inline constexpr int kSysOutOfMemory = 65295;
inline constexpr int kSysCannotCreateBitmap = 65296;  // width, height
inline constexpr int kSysCannotBlit = 65297;
inline constexpr int kSysPathnameError = 65298;
inline constexpr int kSysCannotCopyWindow = 65299;
inline constexpr int kSysCannotExecuteMacro = 65300;
inline constexpr int kSysJapaneseOffset = 32;

// The text of an internal-failure id (English or Japanese id), or nothing.
std::optional<std::string> Messages_System(int id);
// The id of an English internal-failure message in the language of the dialogs.
int Messages_SystemId(int english_id, bool japanese);

enum class OutOfMemoryOperation { kCreateWindow, kLoadImage, kProcessResponse, kParseDocument };
const std::string& Messages_OutOfMemoryOperation(OutOfMemoryOperation op, bool japanese);

// Texts of the reporting itself.
inline constexpr std::string_view kMsgAdditionalErrors = "An additional {1} error{2} occurred.";
inline constexpr std::string_view kMsgSystemHeader = "ERROR. (0x{1:08x} - 0x{2:04x})\r\n";
inline constexpr std::string_view kMsgNoSystemText = "--No Error Message Text Available--";
const std::string& Messages_ErrorsTitle(bool japanese);

}  // namespace kv

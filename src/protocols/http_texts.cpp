// The HTTP client's texts; see http_texts.h.
#include "protocols/http_texts.h"

#include <vector>

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// One entry per HttpText. The enum's value is the entry's index in kTexts.
struct TextPair {
  const char* english;
  const char* japanese;  // UTF-8 here; Shift-JIS once read
  bool menu_language;    // a status text: follows the menu language
};

// Entries must stay in HttpText's order, because the static_assert below checks only the count;
// swapped entries would compile and show the wrong text. Each Japanese text keeps the {1} and {2}
// of its English one for Message_Format, and the kProxyNotStarted text ends in "Program: " because
// NotServed reports the program path after it.
constexpr TextPair kTexts[] = {
    {"Connecting to HTTP server", "HTTPサーバに接続中", true},
    {"Sending command", "コマンドを送信中", true},
    {"Preprocessing Client Request", "Preprocessing Client Request", true},
    {"Processing Server Response", "Processing Server Response", true},
    {"Authentication is required for this document.  ", "このドキュメントには認証が必要です.  ",
     false},
    {"The server did not specify a supported authentication method.",
     "サーバはサポートしている認証体系を特定しませんでした.", false},
    {"Payment is required for this document.  ", "このドキュメントには課金が必要です.  ", false},
    {"The server did not specify a supported payment method.",
     "サーバはサポートしている課金体系を特定しませんでした.", false},
    {"Authentication failed.  Too many attempts.  Access denied.",
     "認証に失敗しました.  失敗回数が多過ぎます.  アクセスは拒否されました.", false},
    {"The security module {1} has indicated that this request be enveloped.  However, message "
     "enveloping is not supported in this copy of {2}.  The request has been aborted to avoid "
     "transmitting possibly sensitive information in the clear.",
     "セキュリティモジュール{1}は、メッセージのカプセル化を要求しています. "
     "しかし、この版の{2}ではメッセージのカプセル化はサポートされていません.  処理を中止します.",
     false},
    {"The security module {1} has indicated that de-enveloping be performed on this document.  "
     "However, message unwrapping is not supported in this copy of {2}.  The document will be "
     "displayed as received.",
     "セキュリティモジュール{1}は、カプセル化されたメッセージの 展開を要求しています.　"
     "しかし、この版の{2}ではカプセル化 メッセージの展開はサポートされていません.  情報は、 "
     "受け取ったままの状態で表示されます.",
     false},
    {"The security module {1} asked for its own request to be sent but gave none.  The request "
     "has not been sent.",
     "セキュリティモジュール{1}は要求の置き換えを指示しましたが、置き換える要求がありません.  "
     "要求は送信されませんでした.",
     false},
    {"The proxy server could not be started, so documents on the network cannot be loaded.  "
     "Local files can still be viewed.  Program: ",
     "プロキシサーバを起動できないため、ネットワーク上のドキュメントはロードできません.  "
     "ローカルファイルは表示できます.  プログラム: ",
     false},
    {"'{1}' is larger than the program will load.", "'{1}' は大き過ぎるためロードできません.",
     false},
    {"'{1}' is sent in the coding '{2}', which the program cannot decode.",
     "'{1}' はプログラムが復号できない符号化 '{2}' で送られています.", false},
    {"'{1}' arrived damaged: its compressed data is broken.", "'{1}' の圧縮データが壊れています.",
     false},
    {"The load of '{1}' took longer than {2} seconds, the limit of one load "
     "(Load_Time_Limit), and was stopped.",
     "'{1}' のロードが制限時間 {2} 秒 (Load_Time_Limit) を超えたため中止しました.", false},
    {"Login failed as User:{1}.", "ユーザ:{1}のログインに失敗しました.", false},
    {"Password for User:{1}", "ユーザ:{1}のパスワード", false},
};

// Computed from the array, so adding an entry updates it.
constexpr std::size_t kCount = sizeof kTexts / sizeof kTexts[0];
// Ties the table to the enum's last member. An HttpText added without a text, or a text added
// without an enum member, stops the build.
static_assert(kCount == static_cast<std::size_t>(HttpText::kFtpPasswordFor) + 1);

// Index 2k: English, 2k + 1: Japanese in engine bytes.
const std::vector<std::string>& Table() {
  // Built once, on the first call, as a function-local static, which C++ initialises
  // thread-safely. Each Japanese text goes through platform::Sjis only then, not on every lookup.
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t;
    for (const TextPair& pair : kTexts) {
      t.emplace_back(pair.english);
      t.push_back(platform::Sjis(pair.japanese));
    }
    return t;
  }();
  return table;
}

}  // namespace

const std::string& Http_TextOf(HttpText text) {
  // The enum value is the row: kProcessing (3) reads kTexts[3] and table slots 6 and 7.
  auto k = static_cast<std::size_t>(text);
  const Preferences& prefs = Prefs();
  // Preferences are read on every call, so a language change shows in the next text fetched.
  // Status texts follow the menu setting, messages the dialog setting.
  bool japanese = kTexts[k].menu_language ? prefs.use_japanese_menu : prefs.use_japanese_dlgmsg;
  // The reference points into the static table and stays valid for the rest of the program.
  return Table()[2 * k + (japanese ? 1 : 0)];
}

}  // namespace kv

// The message table; see messages.h.
#include "core/messages.h"

#include <array>
#include <vector>

#include "platform/text_codec.h"

namespace kv {

namespace {

// Each pair as {English, Japanese}; Japanese is written in UTF-8 here and turned
// into Shift-JIS once, when the table is first used.
struct TextPair {
  // Copied as it stands into the odd slots of the tables that Convert builds.
  const char* english;
  // Messages_EntrySource hands this out in UTF-8. Every other lookup gets the platform::Sjis form.
  const char* japanese;
};

// Indexed by pair number, shown in each line's trailing comment. Pair k becomes entry 2k
// (Japanese) and entry 2k + 1 (English) of PairTable. The array is sized by kMessagePairCount, so
// that constant and this list must change together.
constexpr TextPair kPairs[kMessagePairCount] = {
    {"The program was unable to {1} because the system is running low on memory.",
     "メモリ不足のため{1}できません."},                 // 0
    {"Out of memory: {1} {2}", "メモリ不足: {1} {2}"},  // 1
    {"The program couldn't save the file {1}.  The disk may be full.",
     "{1} を保存できません. ディスクに十分な空き容量がありません."},  // 2
    {"The program couldn't create the external viewer file {1}.  The disk may be full.",
     "ビューワの作業ファイル {1} が作成できません. ディスクに十分な空き容量がありません."},  // 3
    {"The program couldn't copy to the clipboard.", "クリップボードにコピーできません."},    // 4
    {"The program could not initialize the network.  Make sure your network connection is "
     "configured correctly.  You can still view local files.",
     "ネットワークの初期化ができません.  ネットワークの設定が正しいか確認してください."},  // 5
    {"Some of your preferences were invalid or corrupted.  You may need to set them again.",
     "設定が無効であるか不正です.  再設定してください."},  // 6
    {"The program could not find an address for the system '{1}'.",
     "'{1}' が見つかりません."},  // 7
    {"The system that looks up network addresses for you didn't reply to the program's request "
     "within the allotted time.",
     "割り当てられた時間内に、探索中のホストが見つかりませんでした."},  // 8
    {"Your system is not properly configured to look up network addresses.",
     "設定が不十分であるため、ネットワークアドレスを探索できません."},  // 9
    {"The network connection that was being used closed unexpectedly.",
     "ネットワークの接続が切断されました."},  // 10
    {"The server that was providing information didn't send its data within the allotted time.",
     "割り当てられた時間内に、サーバが情報を送信しませんでした."},  // 11
    {"The system could not successfully connect to a server.",
     "サーバに接続できませんでした."},  // 12
    {"The program could not successfully send a request for data to a server.",
     "サーバにデータの要求を送信できませんでした."},  // 13
    {"All of the available network connections from this system were in use.",
     "このシステムのネットワークではこれ以上接続できません. 他の接続を閉じてください."},  // 14
    {"A network connection did not close down properly.",
     "接続が正常に切断されませんでした."},                                                  // 15
    {"This program is not configured to read news.", "ニュースの設定が正しくありません."},  // 16
    {"You are not allowed to access the news server at {1} from your machine.",
     "このローカルマシンから {1} のニュースサーバへのアクセスは許可されていません."},       // 17
    {"Your news server doesn't carry that group.", "ニュースグループが見つかりません."},    // 18
    {"The selected range of articles was invalid.", "記事の選択範囲が正しくありません."},   // 19
    {"There are no articles in the group {1}.", "ニュースグループ{1}に記事がありません."},  // 20
    {"Your news server doesn't support the XHDR command.",
     "このニュースサーバはXHDRコマンドをサポートしていません."},                               // 21
    {"The attempt to load '{1}' failed or was cancelled.", "'{1}'のロードは中止されました."},  // 22
    {"The picture '{1}' did not load properly.",
     "'{1}' の画像が正しくロードできませんでした."},        // 23
    {"No URL was specified.", "URLが指定されていません."},  // 24
    {"Clicking on this picture does different things depending on where you click.  You must first "
     "load the image by clicking on it with the right mouse button.",
     "このイメージではクリックした場所に応じて異なる動作をします. "
     "まず右クリックしてイメージをロードしてください."},  // 25
    {"The program tried to load data that was in an unexpected format, or which had a filename "
     "that implied a different format.  The program thought the file had format '{1}' and needed "
     "to convert it to format '{2}'.",
     "サポートされていないフォーマットもしくは、拡張子が違っています. このファイルは {1} "
     "フォーマットと思われます. {2} フォーマットに変換する必要があります."},  // 26
    {"The server sent a message which the program couldn't understand, so '{1}' didn't load.",
     "サーバからのメッセージはプログラムがサポートしていないものであったため、{1} "
     "はロードできませんでした."},  // 27
    {"The authorization you sent for '{1}' wasn't valid.",
     "'{1}' に対する認証に失敗しました."},  // 28
    {"The server considered the request for '{1}' an invalid request.",
     "'{1} の要求をサーバが不正な要求と判断しました."},                                       // 29
    {"You must pay to access '{1}'.", "'{1}' へのアクセスには料金がかかります."},             // 30
    {"You are not allowed to access '{1}'.", "'{1}' へのアクセスは許可されていません."},      // 31
    {"The server couldn't find '{1}'.", "サーバが '{1}' を見つけられません."},                // 32
    {"The link '{1}' doesn't go anywhere.", "リンク '{1}' はリンク先が指定されていません."},  // 33
    {"The server had an internal problem and couldn't send '{1}'.",
     "'{1}' と通信できませんでした."},  // 34
    {"This FTP server does not support passive mode.",
     "このFTPサーバはpassive modeをサポートしていません."},    // 35
    {"'{1}' could not be found.", "'{1}' が見つかりません."},  // 36
    {"This program doesn't support the protocol for accessing '{1}'.",
     "'{1}' にアクセスするプロトコルはサポートされていません."},  // 37
    {"This link requires a telnet program.  To follow this link, run your telnet program, and "
     "connect to '{1}'.",
     "このリンクにはtelnetプログラムが必要です.  telnetプログラムを起動して、'{1}' "
     "に接続してください."},  // 38
    {"This link requires a telnet program.  To follow this link, run your telnet program, connect "
     "to '{1}' and log in as '{2}'.",
     "このリンクにはtelnetプログラムが必要です.  telnetプログラムを起動して '{1}' "
     "に接続し、ログイン名'{2}' でログインしてください."},  // 39
    {"This link requires a mail program.  To follow this link, run your mail program and send mail "
     "to '{1}'.",
     "このリンクにはメールプログラムが必要です.  メールプログラムを起動して '{1}' "
     "にメールを送信してください."},  // 40
    {"The authentication scheme '{1}' is not supported by this program.",
     "このプログラムは '{1}' という認証体系をサポートしていません."},  // 41
    {"The text '{1}' was not found.", "'{1}' が見つかりません."},      // 42
    {"There was an error launching the external viewer for the file '{1}'.",
     "'{1}' を表示するための外部のビューワが起動できませんでした."},  // 43
    {"The operation was aborted because the program was waiting for a response from you.",
     "入力待ちの間に、実行が中断されました."},  // 44
    {"There is already a hotlist item with this URL.",
     "このURLは既にホットリストに存在します."},  // 45
    {"The program couldn't process an external request because it was working on something else.",
     "他の何かの影響のため、外部の要求が処理できません."},  // 46
    {"The image could not be shown because its format was invalid.",
     "フォーマットが無効なため、イメージを表示できません."},                                   // 47
    {"An unexpected error occurred.  {1}{2}", "不測のエラーが起こりました.  {1}{2}"},          // 48
    {"{1}{2}", "{1}{2}"},                                                                      // 49
    {"There is no sound device in the system.", "システム上にサウンドデバイスがありません."},  // 50
    {"There is not enough memory to play the sound.",
     "メモリ不足のためサウンドが再生できません."},  // 51
    {"This sound file is corrupt or has unrecognized format.",
     "このサウンドファイルは壊れているか、サポートされていないフォーマットです."},  // 52
    {"The sound device is currently busy.", "サウンドデバイスは使用中です."},       // 53
};

// Internal failures from the English id 65280 on; the Japanese twin is 32 higher.
// The font message names its arguments: the Japanese text puts the size first.
constexpr TextPair kSystem[] = {
    {"Feature not implemented [{1}][0x{2:x}].",
     "[{1}][0x{2:x}] は実装されていません."},                             // 65280 / 65312
    {"Feature not implemented [{1}].", "[{1}] は 実装されていません."},   // 65281 / 65313
    {"Cannot load menu 0x{1:x}.", "メニュー0x{1:x}がロードできません."},  // 65282 / 65314
    {"Cannot set menu 0x{1:x}.", "メニュー0x{1:x}がセットできません."},   // 65283 / 65315
    {"Cannot create MDI window of class {1}.",
     "{1}クラスのMDIウィンドウが作成できません."},  // 65284 / 65316
    {"Cannot create window of class {1}.",
     "{1}クラスのウィンドウが作成できません."},                    // 65285 / 65317
    {"Cannot register class {1}.", "{1}クラスを登録できません."},  // 65286 / 65318
    {"Cannot create font {1} at size {2}.",
     "{2}ポイントの{1}フォントを作成できません."},                               // 65287 / 65319
    {"Cannot malloc 0x{1:x} bytes.", "0x{1:x} byteのmallocができません."},       // 65288 / 65320
    {"Cannot start dialog [{1}].", "ダイアログ [{1}] がスタートできません."},    // 65289 / 65321
    {"Cannot create palette.", "論理パレットを作成できません."},                 // 65290 / 65322
    {"Cannot select palette.", "論理パレットを選択できません."},                 // 65291 / 65323
    {"Cannot realize palette.", "論理パレットを実体化できません."},              // 65292 / 65324
    {"Cannot animate palette.", "論理パレットのエントリを置き換えられません."},  // 65293 / 65325
    {"Cannot set palette entries.", "論理パレットのエントリを設定できません."},  // 65294 / 65326
    {"Cannot malloc sufficient memory for requested operation.",
     "命令を実行するためのメモリが足りません."},  // 65295 / 65327
    {"Cannot create bitmap of size [x 0x{1:x}][y 0x{2:x}].",
     "[x 0x{1:x}][y 0x{2:x}] のビットマップが作成できません."},  // 65296 / 65328
    {"Cannot bitblt memory bitmap to screen.",
     "メモリ不足でスクリーンに bitbltできません."},                            // 65297 / 65329
    {"Pathname error: {1}", "パス名が不正です: {1}"},                          // 65298 / 65330
    {"Cannot copy current window.", "カレントウィンドウがコピーできません."},  // 65299 / 65331
    {"Cannot execute macro: {1}", "マクロが実行できません: {1}"},              // 65300 / 65332
};
// System ids count up from this constant in table order. Messages_System subtracts it to find the
// row.
constexpr int kSystemFirst = kSysFeatureNotImplementedCommand;
// There are 21 rows here. An id past kSystemFirst + kSystemCount - 1 that is below the Japanese
// range finds no text.
constexpr int kSystemCount = static_cast<int>(sizeof kSystem / sizeof kSystem[0]);

// Messages_OutOfMemoryOperation indexes this array by the integer value of OutOfMemoryOperation,
// so its order must follow that enum's order.
constexpr TextPair kOutOfMemoryOperations[] = {
    {"create a new window", "新しいウィンドウを作成"},
    {"load an image", "イメージをロード"},
    {"process a network response", "ネットワークに応答"},
    {"parse the document", "ドキュメントを解釈"},
};

// Kept outside the vector tables; Messages_ErrorsTitle converts it on its own.
constexpr TextPair kErrorsTitle = {"Errors", "エラー"};

// A table of texts in engine bytes, Japanese at 2k and English at 2k + 1.
template <std::size_t N>
std::vector<std::string> Convert(const TextPair (&pairs)[N]) {
  // Two slots are reserved per pair, since every pair yields two strings.
  std::vector<std::string> table;
  table.reserve(2 * N);
  for (const TextPair& pair : pairs) {
    // Japanese is pushed first, so even indexes hold Japanese and odd indexes hold English. Every
    // lookup below relies on this parity.
    table.push_back(platform::Sjis(pair.japanese));
    table.emplace_back(pair.english);
  }
  return table;
}

const std::vector<std::string>& PairTable() {
  // Built on the first call only. Since C++11, initialising a function-local static is
  // thread-safe, and later calls reuse the converted strings.
  static const std::vector<std::string> table = Convert(kPairs);
  return table;
}

const std::vector<std::string>& SystemTable() {
  // Converted once, like PairTable, and indexed by row with the same parity.
  static const std::vector<std::string> table = Convert(kSystem);
  return table;
}

}  // namespace

const std::string& Messages_Entry(int index) {
  const auto& table = PairTable();
  // Any index outside the table falls back to the English text of kMsgText instead of failing.
  if (index < 0 || index >= static_cast<int>(table.size())) index = 2 * kMsgText + 1;
  return table[static_cast<std::size_t>(index)];
}

std::string_view Messages_EntrySource(int index) {
  // Uses the same fallback as Messages_Entry, but checks against the source array instead of the
  // converted table.
  if (index < 0 || index >= 2 * kMessagePairCount) index = 2 * kMsgText + 1;
  // Index 7 gives pair 3, and 7 % 2 == 1 selects its English text.
  const TextPair& pair = kPairs[index / 2];
  return index % 2 == 0 ? pair.japanese : pair.english;
}

const std::string& Messages_Pair(int pair, bool japanese) {
  // A bad pair number falls back to kMsgText. The pair's Japanese text is then entry 2 * pair and
  // its English text entry 2 * pair + 1.
  if (pair < 0 || pair >= kMessagePairCount) pair = kMsgText;
  return Messages_Entry(2 * pair + (japanese ? 0 : 1));
}

std::optional<std::string> Messages_System(int id) {
  // Ids at or above kSystemFirst + kSysJapaneseOffset are read as Japanese, and the offset is
  // taken off before the row is found.
  bool japanese = id >= kSystemFirst + kSysJapaneseOffset;
  // kSystemFirst + 2 gives row 2 and entry 5, "Cannot load menu 0x{1:x}.". kSystemFirst +
  // kSysJapaneseOffset + 2 gives the same row but entry 4, the Japanese text.
  int n = id - kSystemFirst - (japanese ? kSysJapaneseOffset : 0);
  // Ids below kSystemFirst give a negative row and, like ids past the table, no text.
  if (n < 0 || n >= kSystemCount) return std::nullopt;
  return SystemTable()[static_cast<std::size_t>(2 * n + (japanese ? 0 : 1))];
}

int Messages_SystemId(int english_id, bool japanese) {
  // Only shifts the id and does not check that a row exists; Messages_System decides that.
  return japanese ? english_id + kSysJapaneseOffset : english_id;
}

const std::string& Messages_OutOfMemoryOperation(OutOfMemoryOperation op, bool japanese) {
  // Converted on first use. op is not range-checked here, so it must be one of the enum's values.
  static const std::vector<std::string> table = Convert(kOutOfMemoryOperations);
  return table[2 * static_cast<std::size_t>(op) + (japanese ? 0 : 1)];
}

const std::string& Messages_ErrorsTitle(bool japanese) {
  // Each title is built once, and the Japanese one is converted with platform::Sjis like the
  // tables.
  static const std::string english = kErrorsTitle.english;
  static const std::string japanese_title = platform::Sjis(kErrorsTitle.japanese);
  return japanese ? japanese_title : english;
}

}  // namespace kv

// Window title texts; see window_title.h.
#include "access/window_title.h"

#include "access/browser_window.h"
#include "access/url.h"
#include "access/window_frame.h"
#include "core/dbcs.h"
#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// Titles shorter than this many bytes are shown whole; longer ones are cut by Dbcs_FitLength to
// fit kCutTitle bytes and get "..." appended, so a 60-byte title ends as at most 45 bytes plus
// "...".
constexpr std::size_t kWholeTitleBelow = 49;
constexpr std::size_t kCutTitle = 45;

}  // namespace

std::string Window_TitleText(BrowserWindow* window) {
  bool japanese = Prefs().use_japanese_dlgmsg;
  DocumentStore& store = Window_Documents(window);
  Document* document = store.Current();
  if (!document) {
    static const std::string none_ja = platform::Sjis("(ドキュメントがありません)");
    return japanese ? none_ja : "(No Document)";
  }
  std::optional<std::string> title = store.Title(*document);
  // An empty title is treated like no title at all, so the caption falls back to the URL.
  if (!title || title->empty()) {
    std::string url = store.Url(*document);
    // What a password form sent stays out of the caption and the window lists.
    if (store.UrlIsPrivate(*document)) url = url.substr(0, url.find('?'));
    if (!url.empty()) return Url_ShortForDisplay(url);
    static const std::string untitled_ja = platform::Sjis("タイトルなし");
    return japanese ? untitled_ja : "Untitled";
  }
  std::string text = std::move(*title);
  // Only a whole title loses one trailing newline; a cut one never keeps its end.
  if (text.size() < kWholeTitleBelow) {
    if (text.ends_with('\n')) text.pop_back();
    return text;
  }
  text.resize(Dbcs_FitLength(text, kCutTitle));
  return text + "...";
}

void Window_SetTitle(BrowserWindow* window) {
  if (window->frame) window->frame->SetTitle(Window_TitleText(window));
}

}  // namespace kv

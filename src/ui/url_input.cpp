// The URL field's text; see url_input.h.
#include "ui/url_input.h"

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/home_page.h"
#include "document/document.h"

namespace kv {

std::optional<std::string> UrlInput_Clean(std::string_view typed, const Preferences& prefs) {
  // Cut to kUrlFieldMax before trimming, then only trailing spaces go: "a  " gives "a", and text
  // of nothing but spaces gives nothing.
  typed = typed.substr(0, kUrlFieldMax);
  std::size_t end = typed.size();
  while (end > 0 && typed[end - 1] == ' ')
    --end;
  if (end == 0) return std::nullopt;
  std::string url(typed.substr(0, end));
  // Converted with the form kanji code only when code conversion is on in the preferences.
  if (prefs.code_conversion != 0) url = HomePage_ConvertJapanese(url, prefs.form_kanji_code);
  return url;
}

bool UrlInput_Submit(BrowserWindow* window, std::string_view typed, UrlEnter how,
                     const UrlNewWindow& new_window) {
  std::optional<std::string> url = UrlInput_Clean(typed, Prefs());
  if (!url || window == nullptr) return false;
  std::optional<std::string> referer;
  // The referer is the current document's URL, or absent when no document is shown.
  if (Document* document = Window_Documents(window).Current()) referer = document->url;
  switch (how) {
    case UrlEnter::kLoad: {
      LoadUrlOptions options;
      options.record = true;
      options.referer = referer;
      Window_LoadUrl(window, *url, std::move(options));
      break;
    }
    case UrlEnter::kNewWindow:
      // Without a new-window function nothing opens, yet the call still returns true.
      if (new_window) new_window(*url, referer);
      break;
    case UrlEnter::kDownload:
      Window_DownloadUrl(window, *url, referer);
      break;
  }
  return true;
}

}  // namespace kv

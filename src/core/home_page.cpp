// The home page URL; see home_page.h.
#include "core/home_page.h"

#include "core/dbcs.h"
#include "core/file_url.h"
#include "core/str.h"

namespace kv {

namespace {

// Empty until HomePage_SetKanjiUrlEncoder runs; while it is empty, HomePage_ConvertJapanese
// returns every URL unchanged.
KanjiUrlEncoder& Encoder() {
  static KanjiUrlEncoder encoder;
  return encoder;
}

}  // namespace

void HomePage_SetKanjiUrlEncoder(KanjiUrlEncoder encoder) {
  Encoder() = std::move(encoder);
}

std::string HomePage_BuiltinUrl(std::string_view program_directory) {
  return FileUrl_FromPath(FileUrl_JoinPath(program_directory, "initial.htm"));
}

std::string HomePage_Url(const Preferences& prefs, std::string_view program_directory) {
  std::string_view home = prefs.home_page;
  std::string url;
  if (!home.empty() && home.front() == '/') {
    url = FileUrl_FromPath(home);
  } else if (home.find(':') != std::string_view::npos && home.find('/') != std::string_view::npos) {
    url = std::string(home);
  } else if (Dbcs_Find(home, '\\') != std::string_view::npos) {
    url = FileUrl_FromPath(home);
  } else {
    url = FileUrl_FromPath(
        FileUrl_JoinPath(program_directory, home.empty() ? std::string_view("initial.htm") : home));
  }
  // Conversion is asked for on every branch, but HomePage_ConvertJapanese leaves "file:" URLs as
  // they are, so in effect only a URL kept as it stands is changed.
  if (prefs.code_conversion != 0) url = HomePage_ConvertJapanese(url, prefs.form_kanji_code);
  return url;
}

std::string HomePage_ConvertJapanese(std::string_view url, FormKanjiCode code) {
  if (!Encoder() || Str_StartsWithNoCase(url, "file:") || (!url.empty() && url.front() == '#')) {
    return std::string(url);
  }
  std::size_t first = 0;
  // Steps over single-byte characters, so first ends at the first double-byte character, or at the
  // end of the URL when there is none.
  while (first < url.size() && Dbcs_CharLength(url, first) == 1)
    ++first;
  // Nothing is converted when there is no double-byte character, or when the first one comes right
  // after a '#'.
  if (first >= url.size() || (first > 0 && url[first - 1] == '#')) return std::string(url);
  std::size_t hash = Dbcs_Find(url, '#', first);
  std::size_t end = hash == std::string_view::npos ? url.size() : hash;
  std::string out(url.substr(0, first));
  out += Encoder()(url.substr(first, end - first), code);
  out.append(url.substr(end));
  return out;
}

}  // namespace kv

// Name lists and directory pages; see ftp_listing.h.
#include "protocols/ftp_listing.h"

#include <algorithm>

#include "access/url.h"
#include "protocols/dir_page.h"

namespace kv {

void FtpListing::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      EndLine();
      continue;
    }
    if (overlong_) continue;
    if (line_.size() >= kFtpListingLineMax) {
      overlong_ = true;
      line_.clear();
      continue;
    }
    line_ += c;
  }
}

void FtpListing::Finish() {
  EndLine();
}

void FtpListing::EndLine() {
  bool skipped = overlong_;
  overlong_ = false;
  if (skipped || line_.empty()) {
    line_.clear();
    return;
  }
  if (names_.size() >= kFtpListingNamesMax || bytes_ + line_.size() > kFtpListingBytesMax) {
    cut_ = true;
  } else {
    bytes_ += line_.size();
    names_.push_back(std::move(line_));
  }
  line_.clear();
}

std::vector<std::string> FtpListing::Sorted() const {
  std::vector<std::string> names = names_;
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return Url_CompareNoCase(a, b) < 0;
  });
  return names;
}

std::string FtpListing_Page(std::string_view url, const FtpListing& listing) {
  HtmlPage page = DirPage_Begin(url);
  // The entries link relative to the page: the directory's own last segment (as
  // the address has it), then the name. So a link keeps the user name of the
  // page's address, and the page never spells out a password.
  std::string path = Url_Resolve(url, "", URL_PATH | URL_PUNCT);
  std::string directory = path.substr(path.rfind('/') + 1);
  page.Open("DIR");
  for (const std::string& name : listing.Sorted()) {
    page.Open("LI");
    DirPage_Entry(page, directory, name);
    page.Text("\n");
  }
  page.Close("DIR");
  return page.Finish();
}

}  // namespace kv

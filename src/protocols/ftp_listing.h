// A directory's name list as an FTP server sends it on the data connection, and
// the page made of it. Lines end at CR or LF; a line longer than
// kFtpListingLineMax bytes is skipped whole, and names past kFtpListingNamesMax (or
// past kFtpListingBytesMax of names) are left out, so that a server cannot make the
// page grow without end. Names are
// bytes in whatever coding the server uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::size_t kFtpListingLineMax = 1024;
inline constexpr std::size_t kFtpListingNamesMax = 100000;
inline constexpr std::size_t kFtpListingBytesMax = 16 * 1024 * 1024;

class FtpListing {
 public:
  void Feed(std::string_view bytes);
  // The data has ended: a last line without its line end counts.
  void Finish();
  // The names, in ascending order without regard to case; equal names stay in the
  // order they came.
  std::vector<std::string> Sorted() const;
  std::size_t size() const { return names_.size(); }
  // Names were left out past the limit.
  bool cut() const { return cut_; }

 private:
  void EndLine();

  std::string line_;
  bool overlong_ = false;
  bool cut_ = false;
  std::size_t bytes_ = 0;
  std::vector<std::string> names_;
};

// The directory page: `url` is the directory's address as the browser asked for it
// (without a trailing '/'), the entries link relative to it.
std::string FtpListing_Page(std::string_view url, const FtpListing& listing);

}  // namespace kv

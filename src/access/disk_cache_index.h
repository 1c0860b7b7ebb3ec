// The index of the read-only disk caches: which local file answers which URL.
//
// Each cache has an index file of tab-separated lines (runs of tabs count as one,
// at most eight fields are read, lines longer than kDiskCacheLineMax are skipped):
//   F  URL  size  -  -  -  type  file      one URL answered by one file
//   R  URL-prefix  local-prefix            every URL that begins with the prefix
// Anything else is ignored. Local names may begin with a variable, "$(NAME)": the
// built-in ones ($(CDROM1), $(CDROM2)... for the mounted discs, $(EXEDIR) for the
// program's data directory) come first, then those of the cache's own section.
// A '\' in a local name is a '/', so an index written for Windows reads here too;
// a relative name lies in the index file's directory.
//
// Lookups compare bytes. The URLs of the index are normalised as the loader
// normalises an address (scheme in lower case, "http://host" given its '/', no
// anchor; a prefix is given no '/'). An exact "F" URL wins over every prefix; of
// the prefixes the one read last wins. The rest of a URL after its prefix is
// unescaped into the file name; a rest holding a "." or ".." segment, or an
// escaped NUL, is refused, so that no URL reaches a file outside its prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

// Longer index lines are skipped whole.
inline constexpr std::size_t kDiskCacheLineMax = 4095;

// A variable, its name written as it is used ("$(CDROM1)").
struct DiskCacheVariable {
  std::string name;
  std::string value;
};
// The newest first: it is the one found.
using DiskCacheVariables = std::vector<DiskCacheVariable>;

// The variables every cache knows: "$(CDROM1)", "$(CDROM2)"... valued with the
// mount points given (each ending with '/'), and "$(EXEDIR)" with the program's
// data directory without its last '/'.
DiskCacheVariables DiskCache_BuiltinVariables(const std::vector<std::string>& disc_mounts,
                                              std::string_view program_directory);
// Adds "$(" + name + ")" as the newest variable of a list.
void DiskCache_AddVariable(DiskCacheVariables& list, std::string_view name, std::string value);

// The first variable (built-in ones before the cache's) whose name begins `text`
// replaced by its value, and every '\' a '/'.
std::string DiskCache_Substitute(std::string_view text, const DiskCacheVariables& builtin,
                                 const DiskCacheVariables& cache);

// What answers a URL.
struct DiskCacheMapping {
  std::string path;  // the local file; empty when the URL is refused
  std::string type;  // the index's content type; empty: typed by the file's name
  int size = 0;      // the index's size in bytes; 0: not given
};

class DiskCacheIndex {
 public:
  // Where the lines of one index file are read: its directory (ending with '/') and
  // the variables its names may use.
  struct Source {
    std::string directory;
    const DiskCacheVariables* builtin;
    const DiskCacheVariables* cache;
  };

  // One line of an index, without its line end.
  void AddLine(std::string_view line, const Source& source);
  // Reads an index file line by line; false when it cannot be opened (only a
  // regular file is read).
  bool ReadFile(const std::string& path, const Source& source);

  std::optional<DiskCacheMapping> Map(std::string_view url) const;
  // Whether Map has an answer for the URL (a refusal included), without making it.
  bool Covers(std::string_view url) const;

  bool Empty() const { return files_.empty() && prefixes_.empty(); }
  std::size_t FileCount() const { return files_.size(); }
  std::size_t PrefixCount() const { return prefixes_.size(); }

 private:
  struct File {
    std::string path;
    std::uint32_t type;  // into types_
    int size;
  };
  struct Prefix {
    std::string url;
    std::string local;
    std::string under;  // the local prefix in its normal form
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::uint32_t TypeIndex(std::string_view type);
  const Prefix* FindPrefix(std::string_view url) const;
  std::optional<DiskCacheMapping> MapPrefix(const Prefix& prefix, std::string_view rest) const;

  std::unordered_map<std::string, File, Hash, std::equal_to<>> files_;
  std::vector<Prefix> prefixes_;  // in the order read; the last is tried first
  // The prefixes as places in prefixes_: by the host they name ("http://h"), and
  // those that name none ("http://", "news:"), which every URL tries. A lookup
  // tries only its own host's and those, so its cost does not grow with the
  // number of mirrored sites.
  std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>> by_host_;
  std::vector<std::uint32_t> hostless_;
  std::vector<std::string> types_;  // each content type once
  std::uint32_t last_type_ = 0;
};

// An index URL as the loader would look it up: the scheme in lower case,
// "http://host" given its '/', the anchor dropped.
std::string DiskCache_NormaliseUrl(std::string_view url);
// A URL prefix the same way, but given no '/': "http://site" stays a prefix of
// "http://site/a.htm" whose rest begins with '/'.
std::string DiskCache_NormalisePrefix(std::string_view prefix);

}  // namespace kv

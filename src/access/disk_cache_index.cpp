// The disk cache's index; see disk_cache_index.h.
#include "access/disk_cache_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>

#include "access/url.h"
#include "platform/local_file.h"

namespace kv {

namespace {

constexpr std::size_t kFieldsMax = 8;
constexpr std::size_t kReadBlock = 64 * 1024;

// The fields of a line: runs of tabs separate them, at most eight count.
std::size_t SplitFields(std::string_view line, std::array<std::string_view, kFieldsMax>& fields) {
  std::size_t count = 0;
  while (count < kFieldsMax) {
    std::size_t start = line.find_first_not_of('\t');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    std::size_t end = line.find('\t');
    fields[count++] = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
  return count;
}

// A size as the index writes it; anything that is not a decimal count is "not given".
int SizeOf(std::string_view field) {
  int size = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), size);
  (void)end;
  return error == std::errc() && size > 0 ? size : 0;
}

// A local name of the index: its variable replaced, beside the index when relative.
std::string LocalName(std::string_view text, const DiskCacheIndex::Source& source) {
  std::string name = DiskCache_Substitute(text, *source.builtin, *source.cache);
  if (!name.starts_with('/')) name.insert(0, source.directory);
  return name;
}

// Whether a path (after unescaping) holds a "." or ".." segment.
bool HasDotSegment(std::string_view path) {
  for (;;) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

DiskCacheVariables DiskCache_BuiltinVariables(const std::vector<std::string>& disc_mounts,
                                              std::string_view program_directory) {
  DiskCacheVariables list;
  for (std::size_t i = 0; i < disc_mounts.size(); ++i)
    DiskCache_AddVariable(list, "CDROM" + std::to_string(i + 1), disc_mounts[i]);
  std::string directory(program_directory);
  if (directory.size() > 1 && directory.ends_with('/')) directory.pop_back();
  DiskCache_AddVariable(list, "EXEDIR", std::move(directory));
  return list;
}

void DiskCache_AddVariable(DiskCacheVariables& list, std::string_view name, std::string value) {
  list.insert(list.begin(), {"$(" + std::string(name) + ")", std::move(value)});
}

std::string DiskCache_Substitute(std::string_view text, const DiskCacheVariables& builtin,
                                 const DiskCacheVariables& cache) {
  std::string out;
  for (const DiskCacheVariables* list : {&builtin, &cache}) {
    auto found = std::find_if(list->begin(), list->end(),
                              [&](const DiskCacheVariable& v) { return text.starts_with(v.name); });
    if (found != list->end()) {
      out = found->value;
      text.remove_prefix(found->name.size());
      break;
    }
  }
  out += text;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string DiskCache_NormaliseUrl(std::string_view url) {
  std::string out(Url_WithoutAnchor(url));
  // A prefix may be a scheme and "//" alone; it gets no '/' of a path.
  const bool no_host = out.ends_with("//");
  Url_Normalise(out);
  if (no_host && out.ends_with("///")) out.pop_back();
  return out;
}

std::uint32_t DiskCacheIndex::TypeIndex(std::string_view type) {
  auto found = std::find(types_.begin(), types_.end(), type);
  if (found != types_.end()) return static_cast<std::uint32_t>(found - types_.begin());
  types_.emplace_back(type);
  return static_cast<std::uint32_t>(types_.size() - 1);
}

void DiskCacheIndex::AddLine(std::string_view line, const Source& source) {
  std::array<std::string_view, kFieldsMax> f;
  std::size_t count = SplitFields(line, f);
  if (count == kFieldsMax && f[0] == "F") {
    // The first record of a URL stands.
    std::string url = DiskCache_NormaliseUrl(f[1]);
    if (files_.find(url) != files_.end()) return;
    files_.emplace(std::move(url), File{LocalName(f[7], source), TypeIndex(f[6]), SizeOf(f[2])});
  } else if (count >= 3 && f[0] == "R") {
    prefixes_.push_back({DiskCache_NormaliseUrl(f[1]), LocalName(f[2], source)});
  }
}

bool DiskCacheIndex::ReadFile(const std::string& path, const Source& source) {
  platform::FileStatus status;
  std::unique_ptr<platform::LocalFile> file = platform::OpenRegularFile(path, &status);
  if (!file) return false;
  std::string block(kReadBlock, '\0');
  std::string line;
  bool too_long = false;  // the line being read is skipped
  auto end_line = [&] {
    std::string_view text = line;
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (!too_long && text.size() <= kDiskCacheLineMax) AddLine(text, source);
    line.clear();
    too_long = false;
  };
  for (;;) {
    long n = file->Read(block);
    if (n <= 0) break;  // the end, or a read error: what was read stands
    std::string_view data(block.data(), static_cast<std::size_t>(n));
    while (!data.empty()) {
      std::size_t newline = data.find('\n');
      std::string_view piece = data.substr(0, newline);
      if (too_long) {
        // Skipped to its end.
      } else if (line.size() + piece.size() > kDiskCacheLineMax + 1) {  // room for a CR
        too_long = true;
        line.clear();
      } else {
        line.append(piece);
      }
      if (newline == std::string_view::npos) break;
      data.remove_prefix(newline + 1);
      end_line();
    }
  }
  if (!line.empty() || too_long) end_line();
  return true;
}

std::optional<DiskCacheMapping> DiskCacheIndex::MapPrefix(const Prefix& prefix,
                                                          std::string_view rest) const {
  // Refused: the cache answers for the URL, but with no file.
  DiskCacheMapping refused;
  std::optional<std::string> name = Url_UnescapeFileName(rest);
  if (!name || HasDotSegment(*name)) return refused;
  std::string path = prefix.local + *name;
  // However the prefix itself is written, the file lies under it.
  namespace fs = std::filesystem;
  std::string under = fs::path(prefix.local).lexically_normal().string();
  if (!fs::path(path).lexically_normal().string().starts_with(under)) return refused;
  return DiskCacheMapping{std::move(path), {}, 0};
}

std::optional<DiskCacheMapping> DiskCacheIndex::Map(std::string_view url) const {
  if (auto found = files_.find(url); found != files_.end()) {
    const File& file = found->second;
    return DiskCacheMapping{file.path, types_[file.type], file.size};
  }
  for (auto prefix = prefixes_.rbegin(); prefix != prefixes_.rend(); ++prefix) {
    if (url.starts_with(prefix->url)) return MapPrefix(*prefix, url.substr(prefix->url.size()));
  }
  return std::nullopt;
}

bool DiskCacheIndex::Covers(std::string_view url) const {
  if (files_.find(url) != files_.end()) return true;
  return std::any_of(prefixes_.begin(), prefixes_.end(),
                     [url](const Prefix& prefix) { return url.starts_with(prefix.url); });
}

}  // namespace kv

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

// The first variable (built-in ones first) whose name begins `text`, or null.
const DiskCacheVariable* VariableOf(std::string_view text, const DiskCacheVariables& builtin,
                                    const DiskCacheVariables& cache) {
  if (!text.starts_with("$(")) return nullptr;
  for (const DiskCacheVariables* list : {&builtin, &cache}) {
    for (const DiskCacheVariable& variable : *list) {
      if (text.starts_with(variable.name)) return &variable;
    }
  }
  return nullptr;
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// `head`, whose separators are '/' already, and `tail` with every '\' a '/', as one
// path; one allocation, as an index holds many names.
std::string JoinPath(std::string_view head, std::string_view tail) {
  std::string path;
  path.reserve(head.size() + tail.size());
  path.append(head).append(tail);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(head.size()), path.end(), '\\', '/');
  return path;
}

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
  if (const DiskCacheVariable* variable = VariableOf(text, *source.builtin, *source.cache)) {
    text.remove_prefix(variable->name.size());
    std::string_view value = variable->value;
    if (value.empty() ? !text.empty() && IsSeparator(text[0]) : IsSeparator(value[0]))
      return JoinPath(value, text);
    return JoinPath(source.directory, JoinPath(value, text));
  }
  return JoinPath(!text.empty() && IsSeparator(text[0]) ? std::string_view() : source.directory,
                  text);
}

// The part of a URL that names its host, through the end of the host ("http://h"),
// or empty when it has none or does not show its end (a prefix "http://h" may go
// on as "http://host/").
std::string_view HostPart(std::string_view url) {
  std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::size_t host_end = url.find('/', scheme_end + 3);
  if (host_end == std::string_view::npos) return {};
  return url.substr(0, host_end);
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
  std::replace(value.begin(), value.end(), '\\', '/');
  list.insert(list.begin(), {"$(" + std::string(name) + ")", std::move(value)});
}

std::string DiskCache_Substitute(std::string_view text, const DiskCacheVariables& builtin,
                                 const DiskCacheVariables& cache) {
  if (const DiskCacheVariable* variable = VariableOf(text, builtin, cache))
    return JoinPath(variable->value, text.substr(variable->name.size()));
  return JoinPath({}, text);
}

std::string DiskCache_NormaliseUrl(std::string_view url) {
  std::string out(Url_WithoutAnchor(url));
  Url_Normalise(out);
  return out;
}

std::string DiskCache_NormalisePrefix(std::string_view prefix) {
  std::string out(Url_WithoutAnchor(prefix));
  std::size_t colon = out.find(':');
  if (colon != std::string::npos && Url_IsScheme(std::string_view(out).substr(0, colon))) {
    std::transform(
        out.begin(), out.begin() + static_cast<std::ptrdiff_t>(colon), out.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  }
  return out;
}

std::uint32_t DiskCacheIndex::TypeIndex(std::string_view type) {
  // An index mostly repeats the type of the line before.
  if (!types_.empty() && types_[last_type_] == type) return last_type_;
  auto found = std::find(types_.begin(), types_.end(), type);
  if (found == types_.end()) found = types_.emplace(types_.end(), type);
  last_type_ = static_cast<std::uint32_t>(found - types_.begin());
  return last_type_;
}

void DiskCacheIndex::AddLine(std::string_view line, const Source& source) {
  std::array<std::string_view, kFieldsMax> f;
  std::size_t count = SplitFields(line, f);
  if (count == kFieldsMax && f[0] == "F") {
    // The first record of a URL stands.
    auto [entry, added] = files_.try_emplace(DiskCache_NormaliseUrl(f[1]));
    if (added) entry->second = File{LocalName(f[7], source), TypeIndex(f[6]), SizeOf(f[2])};
  } else if (count >= 3 && f[0] == "R") {
    Prefix prefix{DiskCache_NormalisePrefix(f[1]), LocalName(f[2], source), {}};
    // However the prefix is written, the files it maps lie under its normal form.
    prefix.under = std::filesystem::path(prefix.local).lexically_normal().string();
    std::string_view host = HostPart(prefix.url);
    // Only prefixes that name a whole host can be looked for by the host of a URL.
    std::vector<std::uint32_t>& list =
        host.empty() ? hostless_ : by_host_.try_emplace(std::string(host)).first->second;
    list.push_back(static_cast<std::uint32_t>(prefixes_.size()));
    prefixes_.push_back(std::move(prefix));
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
  // The last word: the file lies under the prefix.
  if (!std::filesystem::path(path).lexically_normal().string().starts_with(prefix.under))
    return refused;
  return DiskCacheMapping{std::move(path), {}, 0};
}

std::optional<DiskCacheMapping> DiskCacheIndex::Map(std::string_view url) const {
  if (auto found = files_.find(url); found != files_.end()) {
    const File& file = found->second;
    return DiskCacheMapping{file.path, types_[file.type], file.size};
  }
  if (const Prefix* prefix = FindPrefix(url))
    return MapPrefix(*prefix, url.substr(prefix->url.size()));
  return std::nullopt;
}

const DiskCacheIndex::Prefix* DiskCacheIndex::FindPrefix(std::string_view url) const {
  // The newest matching prefix of a list, as its place in the index.
  auto newest = [&](const std::vector<std::uint32_t>& list) -> std::optional<std::uint32_t> {
    for (auto i = list.rbegin(); i != list.rend(); ++i) {
      if (url.starts_with(prefixes_[*i].url)) return *i;
    }
    return std::nullopt;
  };
  std::optional<std::uint32_t> found = newest(hostless_);
  if (std::string_view host = HostPart(url); !host.empty()) {
    if (auto list = by_host_.find(host); list != by_host_.end()) {
      std::optional<std::uint32_t> of_host = newest(list->second);
      if (of_host && (!found || *of_host > *found)) found = of_host;
    }
  }
  return found ? &prefixes_[*found] : nullptr;
}

bool DiskCacheIndex::Covers(std::string_view url) const {
  return files_.find(url) != files_.end() || FindPrefix(url) != nullptr;
}

}  // namespace kv

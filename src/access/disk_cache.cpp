// The read-only disk caches; see disk_cache.h.
#include "access/disk_cache.h"

#include "access/file_type.h"
#include "access/format.h"
#include "access/load_request.h"
#include "access/local_delivery.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "core/preferences_paths.h"
#include "core/profile_file.h"
#include "core/str.h"
#include "platform/mounts.h"

namespace kv {

namespace {

// `read` records that DiskCache_Init ran. `index` merges the entries of every cache.
struct DiskCache {
  bool read = false;
  DiskCacheIndex index;
};

DiskCache& Cache() {
  static DiskCache cache;
  return cache;
}

// What DiskCache_Lookup returns for a covered URL; its state function is DiskCache_Load.
const AccessProtocol kDiskCacheProtocol{"dcache", nullptr, DiskCache_Load};

// Strips spaces and tabs at both ends; for example "  a b\t" gives "a b", and an all-blank text
// gives an empty view.
std::string_view Trim(std::string_view s) {
  std::size_t start = s.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(" \t") - start + 1);
}

// A line of a section as a key and a value, split at the first '='.
bool SplitSetting(std::string_view line, std::string_view& key, std::string_view& value) {
  // Only the first '=' splits, so a value may itself hold '='. A line with an empty key is
  // rejected.
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(line.substr(0, equals));
  value = Trim(line.substr(equals + 1));
  return !key.empty();
}

// "text/html; charset=Shift_JIS": the type, and the charset into the request.
FormatAtom TypeOfIndex(std::string_view written, LoadRequest& request) {
  // For example, `text/html; charset="Shift_JIS"` sets the charset to Shift_JIS (quotes dropped)
  // and types from "text/html". When charset appears twice the later one stands; a parameter
  // without '=' is skipped.
  std::size_t semicolon = written.find(';');
  std::string_view parameters =
      semicolon == std::string_view::npos ? std::string_view() : written.substr(semicolon + 1);
  while (!parameters.empty()) {
    std::size_t end = parameters.find(';');
    std::string_view name, value;
    if (SplitSetting(parameters.substr(0, end), name, value) && Str_EqualNoCase(name, "charset")) {
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      request.charset.assign(value);
    }
    parameters.remove_prefix(end == std::string_view::npos ? parameters.size() : end + 1);
  }
  // With no ';' the semicolon is npos, and substr takes the whole text.
  return Format_TypeAtom(Trim(written.substr(0, semicolon)));
}

int Open(BrowserWindow* window, LocalDelivery& d) {
  LoadRequest& request = *d.request;
  std::optional<DiskCacheMapping> mapping = DiskCache_Map(request.url->current);
  // An empty path is how MapPrefix refuses: a name that does not unescape, a "." or ".." segment,
  // or a path leaving the prefix's directory.
  if (!mapping || mapping->path.empty()) {
    // Refused: the cache answers for the address, so the network is not asked.
    Error_Report(window, kMsgNotFound, Url_ForDisplay(request.url->current));
    return LocalDelivery_Finish(d, kLoadNotFound);
  }
  // The index's size; 0 when the index gives none, and always 0 for prefix mappings.
  request.content_length = mapping->size;
  // Cleared so values from an earlier load with this request do not carry over; TypeOfIndex may
  // set the charset again.
  request.charset.clear();
  request.content_type_parameter = 0;
  if (!mapping->type.empty()) {
    request.content_type = TypeOfIndex(mapping->type, request);
    // Text the index types is delivered as the same text typed by its name would be.
    request.transfer_encoding = FileType_EncodingOf(request.content_type);
  } else {
    // No type in the index (always so for prefix mappings): the file name gives the type, the
    // transfer encoding and the type parameter.
    request.content_type = FileType_ForFileName(mapping->path, &request.transfer_encoding,
                                                &request.content_type_parameter);
  }
  return LocalDelivery_Open(window, d, mapping->path);
}

// One cache of [DiskCaches]: its variables, then its index.
void ReadCache(std::string_view name, std::string_view index_path,
               const DiskCacheVariables& builtin) {
  const std::string& settings = Preferences_FilePath();
  DiskCacheVariables own;
  // The section named after the cache holds its own variables; lines without a key are skipped.
  for (const std::string& line : Profile_GetSection(settings, name)) {
    std::string_view key, value;
    if (SplitSetting(line, key, value)) DiskCache_AddVariable(own, key, std::string(value));
  }
  std::string path = DiskCache_Substitute(index_path, builtin, own);
  if (!path.starts_with('/')) path.insert(0, Preferences_UserDirectory());
  // The index's directory, through its last '/'; relative local names in the index resolve against
  // it.
  DiskCacheIndex::Source source{path.substr(0, path.rfind('/') + 1), &builtin, &own};
  // A missing or unreadable index leaves this cache out.
  Cache().index.ReadFile(path, source);
}

}  // namespace

bool DiskCache_Init() {
  DiskCache& cache = Cache();
  // Disabled, or read already, returns success without reading. `read` is set before reading, so a
  // cache that found nothing is not read again.
  if (!Prefs().enable_disk_cache || cache.read) return true;
  cache.read = true;
  // CDROMn per mounted disc plus EXEDIR, computed once and shared by every cache.
  const DiskCacheVariables builtin = DiskCache_BuiltinVariables(platform::OpticalDiscMountPoints(),
                                                                Preferences_ProgramDirectory());
  for (const std::string& line : Profile_GetSection(Preferences_FilePath(), "DiskCaches")) {
    std::string_view name, index_path;
    // An empty index path leaves that cache out.
    if (SplitSetting(line, name, index_path) && !index_path.empty())
      ReadCache(name, index_path, builtin);
  }
  return true;
}

void DiskCache_Free() {
  // Back to a fresh state with `read` false, so a later DiskCache_Init reads the caches again.
  Cache() = DiskCache();
}

std::optional<DiskCacheMapping> DiskCache_Map(std::string_view url) {
  return Cache().index.Map(url);
}

const AccessProtocol* DiskCache_Lookup(const LoadRequest& request) {
  const DiskCacheIndex& index = Cache().index;
  // No URL or an empty index answers null without a lookup.
  if (!request.url || index.Empty()) return nullptr;
  return index.Covers(request.url->current) ? &kDiskCacheProtocol : nullptr;
}

int DiskCache_Load(BrowserWindow* window, int state, FrameDataPtr& data) {
  // Local delivery runs the steps; Open supplies the mapped file and its type.
  return LocalDelivery_Run(window, state, data, Open);
}

}  // namespace kv

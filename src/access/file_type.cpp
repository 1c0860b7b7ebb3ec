// The file type table and its sections of the preferences file; see file_type.h.
#include "access/file_type.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "access/present.h"
#include "core/dbcs.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "core/profile_file.h"
#include "core/str.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// The section names of the preferences file, each keyed by the type name except the numbered TYPEn
// list in [Viewers].
constexpr std::string_view kViewers = "Viewers";
constexpr std::string_view kSuffixes = "Suffixes";
constexpr std::string_view kEncodings = "Encodings";
constexpr std::string_view kDescriptions = "MIME Descriptions";
constexpr std::string_view kSdiViewers = "SDI_Viewers";

// Reader buffer sizes (with the terminating NUL), as the file has always been read.
constexpr int kTypeNameSize = 64;
// Strings read are at most one byte shorter than these sizes.
constexpr int kEncodingSize = 32;
constexpr int kServiceSize = 256;
constexpr int kSuffixesSize = 256;
// A helper command is never cut: a shortened command line would start another
// program, or the same one on other arguments.
constexpr int kCommandSize = 32768;

// Records are held by unique_ptr, so a FileType pointer stays valid while the vector grows, until
// FileType_Remove or a clear frees it.
std::vector<std::unique_ptr<FileType>>& Table() {
  static std::vector<std::unique_ptr<FileType>> table;
  return table;
}

struct BuiltinType {
  std::string_view name;
  std::string_view english;
  std::string_view japanese;  // UTF-8 here, Shift-JIS in the table
  std::string_view suffixes;
  std::string_view encoding;
  BuiltinPresenter presenter;
};

// The order here becomes table order, which is the order of the dialogs and of the saved TYPEn
// keys.
constexpr BuiltinType kBuiltins[] = {
    {"text/html", "HTML Documents", "HTMLドキュメント", ".htm .html", "8bit",
     BuiltinPresenter::kHtml},
    {"text/plain", "Text Files", "テキストファイル", ".txt .c .h .ini", "7bit",
     BuiltinPresenter::kPlainText},
    {"image/jpeg", "JPEG Images", "JPEGファイル", ".jpeg .jpg", "binary",
     BuiltinPresenter::kImageViewer},
    {"image/gif", "GIF Images", "GIFファイル", ".gif", "binary", BuiltinPresenter::kImageViewer},
    {"audio/basic", "Audio Files", "Audioファイル", ".au", "binary",
     BuiltinPresenter::kSoundPlayer},
    {"audio/x-aiff", "AIFF Files", "AIFFファイル", ".aiff", "binary",
     BuiltinPresenter::kSoundPlayer},
    // Last, so the older built-in types keep their places. The third picture format a page may show
    // inline: without its suffix here a local page's .xbm pictures would have no type and show as
    // broken.
    {"image/x-xbitmap", "X Bitmaps", "XBMファイル", ".xbm", "binary",
     BuiltinPresenter::kImageViewer},
};

// A dot also ends a suffix, so ".tar.gz" gives the two suffixes "tar" and "gz".
bool EndsSuffix(char c) {
  return c == ' ' || c == ',' || c == '.';
}

std::string Number(int n) {
  char buf[16];
  // Sixteen bytes hold any int, sign included, so the conversion cannot run out of room.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, end);
}

// The l of every "%l", so that a command written with "%ls" has "%s".
std::string WithoutPercentL(std::string command) {
  // After an 'l' is erased the search resumes past the '%': "view %ls %l" becomes "view %s %".
  for (std::size_t at = command.find("%l"); at != std::string::npos; at = command.find("%l", at)) {
    command.erase(at + 1, 1);
    ++at;
  }
  return command;
}

}  // namespace

void FileType_InitDefaults() {
  // The language is chosen from the preferences in force at this call; a later change of language
  // needs a new call.
  Table().clear();
  bool japanese = Prefs().use_japanese_dlgmsg;
  for (const BuiltinType& b : kBuiltins) {
    FileTypeFields fields;
    fields.description = japanese ? platform::Sjis(b.japanese) : std::string(b.english);
    fields.suffixes = std::string(b.suffixes);
    fields.encoding = std::string(b.encoding);
    fields.presenter = Present_Builtin(b.presenter);
    FileType_Define(b.name, fields);
  }
}

FileType* FileType_Define(std::string_view name, const FileTypeFields& fields) {
  FormatAtom atom = Format_TypeAtom(name);
  // A name that gives atom 0 is refused and nothing is added.
  if (atom == 0) return nullptr;
  // An existing record is updated where it stands, keeping its place in the table.
  FileType* record = FileType_ByAtom(atom);
  if (!record) {
    Table().push_back(std::make_unique<FileType>());
    record = Table().back().get();
    record->type = atom;
  }
  if (fields.description && !fields.description->empty()) {
    record->description = *fields.description;
  } else if (record->description.empty()) {
    record->description = Format_Name(atom);
  }
  // The cut is applied on every define, so a description already too long is shortened as well.
  record->description.resize(Dbcs_FitLength(record->description, kFileTypeDescriptionMax));
  if (fields.suffixes) {
    // With kAdd the new suffixes join the old ones, and duplicates are skipped by
    // FileType_AddSuffixes.
    if (fields.suffix_edit == SuffixEdit::kReplace) {
      record->suffixes.clear();
      record->suffix_count = 0;
    }
    FileType_AddSuffixes(*record, *fields.suffixes);
  }
  if (fields.encoding) record->encoding = Format_TypeAtom(*fields.encoding);
  if (fields.sdi_viewer) record->sdi_viewer = *fields.sdi_viewer;
  if (fields.viewer) record->viewer = *fields.viewer;
  if (fields.presenter) record->presenter = fields.presenter;
  return record;
}

void FileType_AddSuffixes(FileType& record, std::string_view text) {
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos;) {
    std::size_t end = dot + 1;
    while (end < text.size() && !EndsSuffix(text[end]))
      ++end;
    std::string_view suffix = text.substr(dot + 1, end - dot - 1);
    if (!suffix.empty()) {
      // The entry carries its dot and trailing space, so ".htm " is never found inside ".html ".
      std::string entry = "." + Str_Lower(suffix) + " ";
      bool fits = record.suffixes.size() + entry.size() <= kFileTypeSuffixesMax;
      // An entry that does not fit is skipped, yet the loop goes on and a later, shorter one may
      // still be added.
      if (record.suffixes.find(entry) == std::string::npos && fits) {
        record.suffixes += entry;
        ++record.suffix_count;
      }
    }
    // The search starts at `end`, so a dot that ended the last suffix begins the next one.
    dot = text.find('.', end);
  }
}

FileType* FileType_ByName(std::string_view name) {
  return FileType_ByAtom(Format_TypeAtom(name));
}

FileType* FileType_ByAtom(FormatAtom type) {
  if (type == 0) return nullptr;
  for (const auto& record : Table()) {
    if (record->type == type) return record.get();
  }
  return nullptr;
}

FileType* FileType_BySuffix(std::string_view suffix) {
  std::string text;
  for (char c : suffix) {
    if (c != '.') text += c;
  }
  if (text.empty()) return nullptr;
  // ".HTML", "html" and "h.t.m.l" all become ".html "; when two records share a suffix, the first
  // in table order wins.
  std::string entry = "." + Str_Lower(text) + " ";
  for (const auto& record : Table()) {
    if (record->suffixes.find(entry) != std::string::npos) return record.get();
  }
  return nullptr;
}

std::optional<std::string> FileType_Suffix(const FileType& record, int n) {
  if (n < 0 || n >= record.suffix_count) return std::nullopt;
  std::string_view rest = record.suffixes;
  for (int i = 0;; ++i) {
    std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // For ".htm .html ", n = 1 skips ".htm " and returns "html" without its dot.
    if (i == n) return std::string(rest.substr(1, space - 1));
    rest.remove_prefix(space + 1);
  }
}

FormatAtom FileType_ForFileName(std::string_view name, FormatAtom* encoding, int* parameter) {
  if (parameter) *parameter = 0;
  // Only the last path segment counts, so a dot in a directory name does not give a suffix.
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  auto dot = name.rfind('.');
  // "README" has no dot and is typed as text/plain in 8bit.
  if (dot == std::string_view::npos) {
    if (encoding) *encoding = Format_Atom("8bit");
    return Format_Atom("text/plain");
  }
  // "a.HTML" looks up "HTML", found as text/html; "a." looks up an empty suffix, found in no
  // record, and becomes application/octet-stream.
  std::string_view suffix = name.substr(dot + 1, kFileTypeSuffixLookupMax);
  if (FileType* record = FileType_BySuffix(suffix)) {
    if (encoding) *encoding = record->encoding;
    return record->type;
  }
  if (encoding) *encoding = 0;
  return Format_Atom("application/octet-stream");
}

FormatAtom FileType_EncodingOf(FormatAtom type) {
  FileType* record = FileType_ByAtom(type);
  return record ? record->encoding : Format_Atom("binary");
}

std::optional<std::string> FileType_ShortSuffixOf(FormatAtom type) {
  FileType* record = FileType_ByAtom(type);
  if (!record) return std::nullopt;
  for (int n = 0; n < record->suffix_count; ++n) {
    std::optional<std::string> suffix = FileType_Suffix(*record, n);
    // For ".jpeg .jpg " this returns "jpg"; when every suffix is longer than three characters, the
    // first suffix is taken.
    if (suffix && suffix->size() <= 3) return suffix;
  }
  return FileType_Suffix(*record, 0);
}

std::vector<FileType*> FileType_All() {
  // The pointers are still owned by the table and are not freed by the caller.
  std::vector<FileType*> out;
  for (const auto& record : Table())
    out.push_back(record.get());
  return out;
}

void FileType_Load() {
  const std::string& path = Preferences_FilePath();
  {
    // One read of the file for all the sections.
    ProfileBatch batch(path);
    // TYPE0, TYPE1, ... are read until the first missing or empty name, so any key after a gap is
    // never read.
    for (int n = 0;; ++n) {
      std::string name = Profile_GetString(path, kViewers, "TYPE" + Number(n), "", kTypeNameSize);
      if (name.empty()) break;
      FileTypeFields fields;
      fields.viewer = WithoutPercentL(Profile_GetString(path, kViewers, name, "", kCommandSize));
      fields.sdi_viewer = Profile_GetString(path, kSdiViewers, name, "", kServiceSize);
      fields.suffixes = Profile_GetString(path, kSuffixes, name, "", kSuffixesSize);
      std::string encoding = Profile_GetString(path, kEncodings, name, "", kEncodingSize);
      // A type without an [Encodings] entry is given "binary".
      fields.encoding = encoding.empty() ? "binary" : encoding;
      fields.description = Profile_GetString(path, kDescriptions, name, "", kServiceSize);
      FileType_Define(name, fields);
    }
    // Saving right after loading writes the built-in types too and renumbers the TYPEn keys
    // without gaps.
    FileType_Save();
  }
}

int FileType_Save() {
  const std::string& path = Preferences_FilePath();
  ProfileBatch batch(path);
  int written = 0;
  for (const auto& record : Table()) {
    // Records made only for an automation client are skipped; `written` counts only saved records,
    // so the TYPEn numbers stay contiguous.
    if (record->dde_only) continue;
    std::string name(Format_Name(record->type));
    Profile_WriteString(path, kViewers, "TYPE" + Number(written++), name);
    // An empty viewer removes the key, so a command saved earlier is not read back.
    if (record->viewer.empty()) {
      Profile_DeleteKey(path, kViewers, name);
    } else {
      Profile_WriteString(path, kViewers, name, record->viewer);
    }
    // The list without its last space reads back the same, and needs no quotes.
    std::string_view suffixes = record->suffixes;
    if (suffixes.ends_with(' ')) suffixes.remove_suffix(1);
    Profile_WriteString(path, kSuffixes, name, suffixes);
    if (record->encoding == 0) {
      Profile_DeleteKey(path, kEncodings, name);
    } else {
      Profile_WriteString(path, kEncodings, name, Format_Name(record->encoding));
    }
    // A description equal to the name is not kept, so an old one must not stay.
    if (record->description != name) {
      Profile_WriteString(path, kDescriptions, name, record->description);
    } else {
      Profile_DeleteKey(path, kDescriptions, name);
    }
    Profile_WriteString(path, kSdiViewers, name, record->sdi_viewer);
  }
  // Removing the key after the last one ends the list here, since loading stops at the first
  // missing TYPEn.
  Profile_DeleteKey(path, kViewers, "TYPE" + Number(written));
  return batch.Commit();
}

void FileType_Remove(const FileType* record) {
  auto& table = Table();
  auto it = std::find_if(table.begin(), table.end(),
                         [record](const auto& r) { return r.get() == record; });
  // Erasing frees the record, so any pointer to it held elsewhere is no longer valid.
  if (it != table.end()) table.erase(it);
}

void FileType_FreeAll() {
  // Every FileType pointer handed out before this call is freed with the table.
  Table().clear();
}

}  // namespace kv

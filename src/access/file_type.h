// The file type table: what the program knows of each MIME type. For each type its
// description, the file-name suffixes that imply it, its transfer encoding, and
// how a document of that type is presented (an internal presenter, a helper
// program, a viewer application reached over the automation interface, or
// nothing known). It types local, FTP and Gopher files by suffix, gives temporary
// files their suffix, and drives the presentation dispatcher (present.h).
//
// Six types are built in; the preferences file extends them at start-up from its
// sections [Viewers], [Suffixes], [Encodings], [MIME Descriptions] and
// [SDI_Viewers], which the table writes back. The table keeps insertion order:
// the order of the helper dialogs and of the saved file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/converter.h"
#include "access/format.h"

namespace kv {

inline constexpr std::size_t kFileTypeDescriptionMax = 63;
inline constexpr std::size_t kFileTypeSuffixesMax = 255;
// The longest suffix looked up for a file name.
inline constexpr std::size_t kFileTypeSuffixLookupMax = 32;

// How a type was last presented.
enum class PresentMode { kInternal = 0, kViewer = 1, kDdeViewer = 2, kUnknown = 3 };

struct FileType {
  std::string description;  // at most kFileTypeDescriptionMax bytes
  FormatAtom type = 0;
  // Each suffix as a dot, the suffix in lower case and a space: ".htm .html ".
  std::string suffixes;  // at most kFileTypeSuffixesMax bytes
  int suffix_count = 0;
  FormatAtom encoding = 0;  // "7bit", "8bit", "binary"; 0 when none
  // The helper program's command line; "%s" stands for the file name. Empty: none.
  std::string viewer;
  PresentMode mode = PresentMode::kInternal;
  ConverterFn presenter = nullptr;  // the internal presenter, or none
  std::string sdi_viewer;           // service of a single-document viewer
  std::string dde_service;          // the service in use for this type
  int dde_flags = 0;
  // Made only because an automation client registered a viewer for the type:
  // never saved, never listed.
  bool dde_only = false;
};

// Whether new suffixes join the ones a type has or replace them (an edit in the
// helper dialogs).
enum class SuffixEdit { kAdd, kReplace };

// What FileType_Define sets; a field left out keeps the record's value.
struct FileTypeFields {
  std::optional<std::string> description = std::nullopt;  // empty keeps the record's
  std::optional<std::string> suffixes = std::nullopt;
  std::optional<std::string> encoding = std::nullopt;
  std::optional<std::string> viewer = std::nullopt;  // empty clears it
  ConverterFn presenter = nullptr;                   // null keeps the record's
  std::optional<std::string> sdi_viewer = std::nullopt;
  SuffixEdit suffix_edit = SuffixEdit::kAdd;
};

// The table with the six built-in types (in the language of dialogs in force).
void FileType_InitDefaults();
// Adds the type, or updates it where it stands in the table.
FileType* FileType_Define(std::string_view name, const FileTypeFields& fields);
// Adds every suffix of the text: each '.' starts one, up to a space, comma, dot or
// the end. A suffix that would take the list past kFileTypeSuffixesMax is not
// added.
void FileType_AddSuffixes(FileType& record, std::string_view text);

FileType* FileType_ByName(std::string_view name);
FileType* FileType_ByAtom(FormatAtom type);
// Dots are removed and case folded: ".HTML", "html" and "h.t.m.l" are one suffix.
FileType* FileType_BySuffix(std::string_view suffix);
// The n-th suffix without its dot, or nullopt.
std::optional<std::string> FileType_Suffix(const FileType& record, int n);

// The type of a file by its name: "text/plain" in "8bit" without a suffix, the
// table's type and encoding for a known suffix, else "application/octet-stream"
// without an encoding. *parameter is always 0.
FormatAtom FileType_ForFileName(std::string_view name, FormatAtom* encoding, int* parameter);
// The type's encoding, or "binary" for a type the table does not know.
FormatAtom FileType_EncodingOf(FormatAtom type);
// The first suffix of at most three characters, else the first suffix (for
// temporary file names); nullopt when the type has none.
std::optional<std::string> FileType_ShortSuffixOf(FormatAtom type);

// The records in table order.
std::vector<FileType*> FileType_All();

// Reads the sections of the preferences file, then writes them back.
void FileType_Load();
// Writes the sections; 0 or a negative errno value.
int FileType_Save();
// Takes the record out of the table and frees it (a type an automation client
// registered a viewer for, when it unregisters).
void FileType_Remove(const FileType* record);
void FileType_FreeAll();

}  // namespace kv

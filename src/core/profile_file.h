// Profile files: the "[Section]" and "key=value" settings files the program keeps
// (kestravo.ini). This module offers what the rest of the program needs of them:
//   - read a string, an integer or a whole section; write or delete a key;
//   - section and key names matched without regard to ASCII case; values trimmed of
//     spaces and tabs, and one pair of matching outer quotes (' or ") removed;
//   - values are bytes (Shift-JIS), never re-encoded;
//   - every line the program does not change (comments, blank lines, unknown
//     sections and keys, the line endings) is kept byte for byte;
//   - writes replace the file atomically, and a ProfileBatch groups the writes of
//     one settings change into one replacement.
// ProfileDocument is the in-memory form; the Profile_* functions work on a file by
// its path, through the open batch of that path when there is one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The largest profile file the program reads; a larger one is left alone.
inline constexpr std::size_t kProfileMaxBytes = 4u << 20;

class ProfileDocument {
 public:
  ProfileDocument() = default;
  static ProfileDocument Parse(std::string_view bytes);
  // The file's bytes: the parsed text with the changes made since.
  std::string Serialize() const;

  // The value of the first `key` in a section named `section`, or `fallback` when
  // there is none. `size` is the reader's buffer size including its terminating
  // NUL: at most size - 1 bytes come back, never half a double-byte character.
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback,
                        int size) const;
  // An optional sign and decimal digits at the start of the value (0 when there are
  // none; clamped to the range of int); `fallback` when the key is missing or empty.
  int GetInt(std::string_view section, std::string_view key, int fallback) const;
  // Every line of the section that is neither blank nor a comment, trimmed, as
  // "key=value" (or as it stands when it has no '='), in file order.
  std::vector<std::string> GetSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // Sets the key, adding the section and the key when they are missing; an
  // unchanged value leaves the line as it is. A value that would not read back as
  // written (outer spaces or quotes) is written inside double quotes. Returns false,
  // changing nothing, for text that would break the file's structure: a line break
  // or NUL anywhere, an empty name, '=' in a key, ']' in a section name.
  bool Write(std::string_view section, std::string_view key, std::string_view value);
  // Removes every line of the key in sections of that name.
  void Delete(std::string_view section, std::string_view key);

 private:
  struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\r\n", "\n" or "" for a last line without one
  };
  std::vector<Line> lines_;
  std::string newline_ = "\n";  // the file's own line ending, for lines we add
};

// The file functions. Each reads the file (or the open batch's copy), and each write
// is one atomic replacement of the file unless a batch is open on that path. A file
// that exists but cannot be read (or is too large) gives the fallbacks, and writes
// to it fail without touching it. Writes return 0 or a negative errno value.
std::string Profile_GetString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback, int size);
int Profile_GetInt(const std::string& path, std::string_view section, std::string_view key,
                   int fallback);
std::vector<std::string> Profile_GetSection(const std::string& path, std::string_view section);
int Profile_WriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
int Profile_DeleteKey(const std::string& path, std::string_view section, std::string_view key);

// Groups reads and writes of one file: the file is read once when the outermost
// batch opens, and written once, when it closes, if anything changed. Batches on the
// same path nest. Commit() closes the batch early and returns the write's result;
// the destructor commits when that was not done.
class ProfileBatch {
 public:
  explicit ProfileBatch(std::string path);
  ~ProfileBatch();
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;

  // 0, or the first failure of a write made in this batch or of the replacement.
  int Commit();

 private:
  std::string path_;
  bool open_ = true;
};

}  // namespace kv

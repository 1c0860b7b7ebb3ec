// Profile files; see profile_file.h.
#include "core/profile_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <map>
#include <optional>

#include "core/dbcs.h"
#include "platform/files.h"

namespace kv {

namespace {

// Only spaces and tabs count as blanks. A line's '\r' never reaches here, because Parse keeps it
// in the line's ending.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

// A value as the reader returns it: trimmed, and one pair of matching outer quotes
// removed.
std::string_view Unquote(std::string_view value) {
  value = Trim(value);
  // Only a matching pair is removed, and the text inside keeps its blanks: "  a " reads as two
  // spaces, 'a' and a space. A lone quote, or 'a" with quotes that differ, is kept as it stands.
  if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Names match without regard to ASCII case; the second byte of a double-byte
// character is compared exactly, since it may be a letter.
bool NameEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    std::size_t n = Dbcs_CharLength(a, i);
    if (n == 2) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    i += n;
  }
  return true;
}

// kOther is a line that is not blank, not a comment and not a section header, and has no '='.
enum class LineKind { kBlank, kComment, kSection, kKey, kOther };

struct Parsed {
  LineKind kind = LineKind::kBlank;
  std::string_view name;        // section or key name, trimmed
  std::size_t value_start = 0;  // kKey: where the value begins in the line
};

// The name of a section is the text between '[' and the first ']', and anything after the ']' is
// ignored: "[Main] x" names Main. A '[' line with no ']' is then treated like any other line.
Parsed Classify(std::string_view text) {
  Parsed p;
  std::string_view t = Trim(text);
  if (t.empty()) return p;
  if (t.front() == ';') {
    p.kind = LineKind::kComment;
    return p;
  }
  if (t.front() == '[') {
    std::size_t close = Dbcs_Find(t, ']', 1);
    if (close != std::string_view::npos) {
      p.kind = LineKind::kSection;
      p.name = Trim(t.substr(1, close - 1));
      return p;
    }
  }
  // The '=' is searched for in the untrimmed line, so value_start is an offset into the stored
  // text, which GetString and Write both index.
  std::size_t eq = Dbcs_Find(text, '=');
  if (eq == std::string_view::npos) {
    p.kind = LineKind::kOther;
    return p;
  }
  p.kind = LineKind::kKey;
  p.name = Trim(text.substr(0, eq));
  p.value_start = eq + 1;
  // Leading blanks are skipped so that Write keeps them. For "Width = 640", '=' is at 6 and
  // value_start moves from 7 to 8.
  while (p.value_start < text.size() && IsBlank(text[p.value_start]))
    ++p.value_start;
  return p;
}

// A name that ends in half a double-byte character would take the delimiter after
// it (']' or '=') as its second byte.
bool EndsInLoneLeadByte(std::string_view s) {
  // The walk ends with `last` on the final character. If that character took one byte and yet is a
  // lead byte, the text ends in half a character.
  std::size_t i = 0;
  std::size_t last = 0;
  while (i < s.size()) {
    last = i;
    i += Dbcs_CharLength(s, i);
  }
  return !s.empty() && i - last == 1 && Dbcs_IsLead(s[last]);
}

bool HasLineBreakOrNul(std::string_view s) {
  // The explicit length 3 puts the NUL into the set. Built from the literal alone, the view would
  // stop at the NUL.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The text to write for a value so that reading it gives the value back.
std::string EncodeValue(std::string_view value) {
  // Only values that Unquote would alter get wrapped. " a" is written as a space and 'a' inside
  // double quotes, and 'x' in single quotes is written inside double quotes too; both read back as
  // given. An empty value is written empty.
  bool outer_blank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  bool looks_quoted = value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
  if (outer_blank || looks_quoted) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// ProfileDocument

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
  // The lines are split at '\n'. A '\r' just before it goes into the line's ending, so Serialize
  // gives back the same bytes. newline_ is taken from the first line that has an ending, so a file
  // without any line break keeps "\n".
  ProfileDocument doc;
  bool ending_known = false;
  while (!bytes.empty()) {
    std::size_t nl = bytes.find('\n');
    Line line;
    if (nl == std::string_view::npos) {
      line.text = std::string(bytes);
      bytes = {};
    } else {
      std::size_t end = nl;
      if (end > 0 && bytes[end - 1] == '\r') --end;
      line.text = std::string(bytes.substr(0, end));
      line.ending = std::string(bytes.substr(end, nl + 1 - end));
      bytes.remove_prefix(nl + 1);
      if (!ending_known) {
        doc.newline_ = line.ending;
        ending_known = true;
      }
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

// For a document with no changes, this rebuilds the bytes that Parse was given.
std::string ProfileDocument::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.ending;
  }
  return out;
}

namespace {

// Walks the lines and calls `fn(index, parsed)` for every key line inside a section
// named `section`; `fn` returns false to stop.
template <typename Lines, typename Fn>
void ForEachKeyIn(const Lines& lines, std::string_view section, Fn fn) {
  // `inside` is reset at every section header. Every section of that name is therefore visited,
  // and lines before the first header belong to none. kOther lines are passed too, so callers that
  // want keys must check the kind.
  section = Trim(section);
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Parsed p = Classify(lines[i].text);
    if (p.kind == LineKind::kSection) {
      inside = NameEqual(p.name, section);
    } else if (inside && (p.kind == LineKind::kKey || p.kind == LineKind::kOther)) {
      if (!fn(i, p)) return;
    }
  }
}

}  // namespace

std::string ProfileDocument::GetString(std::string_view section, std::string_view key,
                                       std::string_view fallback, int size) const {
  // The first matching key wins and later duplicates are ignored. `found` views either the
  // fallback or a stored line, and both outlive the return.
  std::string_view found = Trim(fallback);
  ForEachKeyIn(lines_, section, [&](std::size_t i, const Parsed& p) {
    if (p.kind != LineKind::kKey || !NameEqual(p.name, Trim(key))) return true;
    found = Unquote(std::string_view(lines_[i].text).substr(p.value_start));
    return false;
  });
  // A size of 0 or less gives an empty string, even for a key that is found. With size 4, "abcdef"
  // gives "abc".
  if (size <= 0) return {};
  return std::string(found.substr(0, Dbcs_FitLength(found, static_cast<std::size_t>(size - 1))));
}

bool ProfileDocument::HasKey(std::string_view section, std::string_view key) const {
  bool have = false;
  ForEachKeyIn(lines_, section, [&](std::size_t, const Parsed& p) {
    have = p.kind == LineKind::kKey && NameEqual(p.name, Trim(key));
    return !have;
  });
  return have;
}

int ProfileDocument::GetInt(std::string_view section, std::string_view key, int fallback) const {
  // A missing key and an empty value both give the fallback. Text with no leading digits, such as
  // "abc" or "+", gives 0 instead.
  if (!HasKey(section, key)) return fallback;
  std::string value = GetString(section, key, "", INT_MAX);
  if (value.empty()) return fallback;
  std::string_view digits = value;
  bool negative = false;
  if (digits.front() == '-' || digits.front() == '+') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    // The loop stops once the number exceeds 2147483648, so the long long never overflows.
    // "99999999999" clamps to INT_MAX, "-2147483648" is exactly INT_MIN, and "12ab" gives 12.
    if (number > static_cast<long long>(INT_MAX) + 1) break;  // the clamp below decides
  }
  if (negative) number = -number;
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

std::vector<std::string> ProfileDocument::GetSection(std::string_view section) const {
  std::vector<std::string> out;
  ForEachKeyIn(lines_, section, [&](std::size_t i, const Parsed&) {
    // The whole line is trimmed, but quotes around a value are kept here.
    out.emplace_back(Trim(lines_[i].text));
    return true;
  });
  return out;
}

bool ProfileDocument::Write(std::string_view section, std::string_view key,
                            std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // A key starting with '[' or ';' would read back as a section header or a comment. A lone lead
  // byte at the end of a name would swallow the ']' or '=' after it.
  if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
      HasLineBreakOrNul(value) || Dbcs_Find(section, ']') != std::string_view::npos ||
      Dbcs_Find(key, '=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
      EndsInLoneLeadByte(section) || EndsInLoneLeadByte(key)) {
    return false;
  }
  std::string encoded = EncodeValue(value);

  // The key where it is: change its value only.
  std::optional<std::size_t> at;
  std::size_t value_start = 0;
  ForEachKeyIn(lines_, section, [&](std::size_t i, const Parsed& p) {
    if (p.kind != LineKind::kKey || !NameEqual(p.name, key)) return true;
    at = i;
    value_start = p.value_start;
    return false;
  });
  if (at) {
    Line& line = lines_[*at];
    // The value is compared with the text as it reads back. An equal value leaves the line byte
    // for byte, its own quoting included.
    if (Unquote(std::string_view(line.text).substr(value_start)) == value) return true;
    // Everything before value_start is kept: the key's spelling and case, and the blanks around
    // '='.
    line.text = line.text.substr(0, value_start) + encoded;
    return true;
  }

  std::string text = std::string(key) + "=" + encoded;
  // A new key goes after the last setting of the first section of that name, so
  // that comments heading the next section stay with it.
  std::optional<std::size_t> section_line, last_setting;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = Classify(lines_[i].text);
    if (p.kind == LineKind::kSection) {
      // Only the first section of that name takes new keys, although reads search every one of
      // them.
      if (section_line) break;
      if (NameEqual(p.name, section)) section_line = i;  // `section` is trimmed above
    } else if (section_line && (p.kind == LineKind::kKey || p.kind == LineKind::kOther)) {
      last_setting = i;
    }
  }
  // A last line without an ending gets the file's newline first; otherwise the added line would
  // join onto it.
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = newline_;
  if (section_line) {
    // A section with no settings gets its key right after the header.
    std::size_t after = last_setting ? *last_setting : *section_line;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), Line{text, newline_});
    return true;
  }
  // A blank line goes before a new section, unless the document is empty or already ends in a
  // blank line.
  if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Line{"", newline_});
  lines_.push_back(Line{"[" + std::string(section) + "]", newline_});
  lines_.push_back(Line{text, newline_});
  return true;
}

void ProfileDocument::Delete(std::string_view section, std::string_view key) {
  std::vector<std::size_t> doomed;
  ForEachKeyIn(lines_, section, [&](std::size_t i, const Parsed& p) {
    if (p.kind == LineKind::kKey && NameEqual(p.name, Trim(key))) doomed.push_back(i);
    return true;
  });
  // Lines are erased from the back, so the indices that remain stay valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

// ---------------------------------------------------------------------------
// Files and batches

namespace {

// Per-path state, shared by a batch or held for one call. depth counts the nested batches, dirty
// records that a write changed the document, and write_error keeps the first failure for Commit.
struct OpenFile {
  ProfileDocument doc;
  int load_error = 0;  // a file that could not be read is never written over
  int write_error = 0;
  int depth = 0;
  bool dirty = false;
  bool loaded = false;   // read from an existing file
  std::string original;  // what the file held when read
};

std::map<std::string, OpenFile>& Batches() {
  // The map is keyed by the exact path string, so two spellings of one file are separate entries.
  static std::map<std::string, OpenFile> batches;
  return batches;
}

// A missing file gives an empty document with no error and with loaded false, so Store always
// writes it. A file that cannot be read gives -EACCES, and a file over kProfileMaxBytes gives
// -EFBIG.
OpenFile Load(const std::string& path) {
  OpenFile file;
  platform::FileRead read = platform::ReadWholeFile(path, kProfileMaxBytes);
  switch (read.status) {
    case platform::FileStatus::kOk:
      file.doc = ProfileDocument::Parse(read.bytes);
      file.loaded = true;
      file.original = std::move(read.bytes);
      break;
    case platform::FileStatus::kMissing:
      break;
    case platform::FileStatus::kUnreadable:
      file.load_error = -EACCES;
      break;
    case platform::FileStatus::kTooLarge:
      file.load_error = -EFBIG;
      break;
  }
  return file;
}

int Store(const std::string& path, const OpenFile& file) {
  if (file.load_error != 0) return file.load_error;
  // No settings file (no per-user directory): nothing is kept, as start-up said.
  if (path.empty()) return 0;
  std::string text = file.doc.Serialize();
  // A file that already says this is not replaced (a read-only one stays untouched).
  if (file.loaded && text == file.original) return 0;
  return platform::ReplaceFileAtomically(path, text);
}

// Runs `fn` on the document of `path`: the open batch's, or one read for this call
// (and written back when `fn` changed it).
template <typename Fn>
int WithDocument(const std::string& path, Fn fn) {
  // `fn` returns more than 0 for a change, 0 for none, and a negative errno value for a failure.
  // Inside a batch a change only marks the entry dirty and returns 0, and the write waits for
  // Commit. Outside one, the file is read, changed and stored within this call.
  auto& batches = Batches();
  if (auto it = batches.find(path); it != batches.end()) {
    OpenFile& file = it->second;
    if (file.load_error != 0) {
      // The load error is also recorded as the batch's failure, so that Commit reports it.
      if (file.write_error == 0) file.write_error = file.load_error;
      return file.load_error;
    }
    int r = fn(file.doc);
    if (r > 0) {
      file.dirty = true;
      r = 0;
    }
    if (r < 0 && file.write_error == 0) file.write_error = r;
    return r;
  }
  OpenFile file = Load(path);
  if (file.load_error != 0) return file.load_error;
  int r = fn(file.doc);
  if (r > 0) return Store(path, file);
  return r;
}

// The pointer aims either into the map entry, which stays valid since std::map does not move its
// elements, or into the caller's `scratch`. A load error leaves `scratch` with an empty document,
// so reads give their fallbacks.
const ProfileDocument* ReadView(const std::string& path, OpenFile& scratch) {
  auto& batches = Batches();
  if (auto it = batches.find(path); it != batches.end()) return &it->second.doc;
  scratch = Load(path);
  return &scratch.doc;
}

}  // namespace

std::string Profile_GetString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback, int size) {
  OpenFile scratch;
  return ReadView(path, scratch)->GetString(section, key, fallback, size);
}

int Profile_GetInt(const std::string& path, std::string_view section, std::string_view key,
                   int fallback) {
  OpenFile scratch;
  return ReadView(path, scratch)->GetInt(section, key, fallback);
}

std::vector<std::string> Profile_GetSection(const std::string& path, std::string_view section) {
  OpenFile scratch;
  return ReadView(path, scratch)->GetSection(section);
}

int Profile_WriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  return WithDocument(path, [&](ProfileDocument& doc) {
    // The old value is read before Write, so writing "yes" over an existing "yes" returns 0 and
    // the file is not rewritten.
    std::string before = doc.GetString(section, key, "", INT_MAX);
    bool existed = doc.HasKey(section, key);
    // Text that Write rejects gives -EINVAL, which inside a batch becomes the batch's failure.
    if (!doc.Write(section, key, value)) return -EINVAL;
    return existed && before == value ? 0 : 1;
  });
}

int Profile_DeleteKey(const std::string& path, std::string_view section, std::string_view key) {
  return WithDocument(path, [&](ProfileDocument& doc) {
    // Deleting a key that is missing changes nothing and writes nothing.
    if (!doc.HasKey(section, key)) return 0;
    doc.Delete(section, key);
    return 1;
  });
}

ProfileBatch::ProfileBatch(std::string path) : path_(std::move(path)) {
  auto& batches = Batches();
  auto it = batches.find(path_);
  // Only the outermost batch reads the file. Inner batches share its entry and only raise depth.
  if (it == batches.end()) it = batches.emplace(path_, Load(path_)).first;
  ++it->second.depth;
}

ProfileBatch::~ProfileBatch() {
  Commit();
}

int ProfileBatch::Commit() {
  // open_ makes a second Commit, and the destructor after a Commit, return 0 and do nothing.
  if (!open_) return 0;
  open_ = false;
  auto& batches = Batches();
  auto it = batches.find(path_);
  if (it == batches.end()) return 0;
  OpenFile& file = it->second;
  int r = file.write_error;
  // An inner batch reports the failures so far without writing. The outermost one stores the file,
  // reports a failure of the store only when no write failed before, and removes the entry so that
  // later calls read the file anew.
  if (--file.depth > 0) return r;
  if (file.dirty) {
    int stored = Store(path_, file);
    if (r == 0) r = stored;
  }
  batches.erase(it);
  return r;
}

}  // namespace kv

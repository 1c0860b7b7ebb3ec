// Reading and writing the global history and hotlist files; see nav_files.h.
#include "navigation/nav_files.h"

#include <charconv>
#include <ctime>
#include <memory>

#include "access/browser_window.h"
#include "access/load_run.h"
#include "access/url.h"
#include "core/async.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "document/jconv.h"
#include "document/sgml_lexer.h"
#include "document/tag_table.h"
#include "navigation/global_history.h"
#include "navigation/hotlist.h"
#include "navigation/nav_text.h"
#include "platform/files.h"
#include "platform/local_file.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

enum class NavKind { kGlobalHistory, kHotlist };

// Read a block per step, so a long history fills while the first window is shown.
constexpr std::size_t kReadBlock = 16384;
// A file larger than this is not one of ours; it is neither read nor written over.
constexpr std::int64_t kMaxFileBytes = std::int64_t{256} << 20;
// URLs in the files may be of any length the file allows.
constexpr std::size_t kMaxUrlBytes = std::size_t{1} << 20;
constexpr std::int64_t kSecondsPerDay = 86400;

constexpr std::string_view kCharsetLine =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n";

struct NavFile {
  explicit NavFile(NavKind kind) : kind(kind) {}
  NavKind kind;
  std::string path;
  std::string url;  // the file's own URL, which relative links are resolved against
  NavFileState state = NavFileState::kNotRead;
  std::unique_ptr<platform::LocalFile> file;
  SgmlParserPtr parser;
  std::int64_t bytes_read = 0;
  int thread_id = 0;
  bool recognised = false;  // set by the reader's finish
};

NavFile& FileOf(NavKind kind) {
  static NavFile history(NavKind::kGlobalHistory);
  static NavFile hotlist(NavKind::kHotlist);
  return kind == NavKind::kHotlist ? hotlist : history;
}

std::int64_t SystemNow() {
  return static_cast<std::int64_t>(std::time(nullptr));
}
NavClock clock_fn = SystemNow;

// Messages go to the window of the running thread, else to the newest window.
BrowserWindow* ReportWindow() {
  if (BrowserWindow* window = Async_ThreadWindow(Async_CurrentThread())) return window;
  std::vector<BrowserWindow*> windows = Window_List();
  return windows.empty() ? nullptr : windows.front();
}

void ReportNotWrittenOver(const std::string& path) {
  const bool japanese = Prefs().use_japanese_dlgmsg;
  std::string text =
      japanese ? path + platform::Sjis(
                            " を完全には読めなかったため上書きしません. "
                            "この間の変更は保存されません.")
               : "The file " + path +
                     " could not be read completely, so the program does not write over it. "
                     "The changes of this session are not saved.";
  Error_Report(ReportWindow(), kMsgText, text);
}

// The readers: the structured streams HTMLToGlobalHistory and HTMLToHotList.
struct NavTarget : StructuredStream {
  NavFile* file = nullptr;
  std::string href;
  bool has_href = false;
  std::int64_t time = 0;
  std::string title;
  bool in_anchor = false;
  bool saw_markup = false;  // an anchor or a title: this is one of our files
  bool stray_text = false;  // text outside any anchor
};

NavTarget& Of(StructuredStream* target) {
  return static_cast<NavTarget&>(*target);
}

int AttributeIndex(int tag, std::string_view name) {
  return TagInfo_FindAttribute(TagTable_Html().tags[static_cast<std::size_t>(tag)], name);
}

std::int64_t VisitTime(const std::string* value) {
  std::int64_t time = 0;
  if (!value) return 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), time);
  return error == std::errc() && time >= 0 ? time : 0;
}

void BeginElement(StructuredStream* target, int tag, const TagAttributes& attributes) {
  NavTarget& t = Of(target);
  if (tag == HTML_TITLE || tag == HTML_H1) t.saw_markup = true;
  if (tag != HTML_A) return;
  static const int href = AttributeIndex(HTML_A, "HREF");
  static const int name = AttributeIndex(HTML_A, "NAME");
  t.saw_markup = true;
  // An anchor without HREF names no entry; it never takes an earlier one's URL.
  const std::string* value = attributes.Value(href);
  t.has_href = value != nullptr;
  t.href = value ? std::string(Url_Strip(*value)) : std::string();
  t.time = VisitTime(attributes.Value(name));
  t.title.clear();
  t.in_anchor = true;
}

void PutChar(StructuredStream* target, char c) {
  NavTarget& t = Of(target);
  if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  if (!t.in_anchor) {
    if (c != ' ') t.stray_text = true;
    return;
  }
  // One byte more than is kept, so the cut can tell a whole double-byte character.
  if (t.title.size() <= kNavTitleMax) t.title.push_back(c);
}

void PutString(StructuredStream* target, std::string_view text) {
  for (char c : text)
    PutChar(target, c);
}

void AddEntity(StructuredStream* target, int entity) {
  const auto& values = TagTable_Html().entity_values;
  if (entity < 0 || static_cast<std::size_t>(entity) >= values.size()) return;
  for (char c : values[static_cast<std::size_t>(entity)])
    PutChar(target, static_cast<char>(Jconv_ShiftLatin1(static_cast<unsigned char>(c))));
}

std::string Resolve(const NavTarget& t) {
  // An absolute URL is taken whole; the resolver works on shorter URLs only.
  if (Url_Split(t.href).access) return t.href;
  return Url_Resolve(t.href, t.file->url, URL_ALL);
}

void CloseElement(StructuredStream* target, int tag) {
  NavTarget& t = Of(target);
  if (tag != HTML_A || !t.in_anchor) return;
  t.in_anchor = false;
  if (!t.has_href || t.href.empty()) return;
  const std::string url = Resolve(t);
  if (t.file->kind == NavKind::kGlobalHistory) {
    GlobalHistory_Merge(url, t.title, t.time);
  } else {
    Hotlist_Put(url, t.title);
  }
}

void Finish(StructuredStream* target) {
  NavTarget* t = &Of(target);
  t->file->recognised = t->saw_markup || !t->stray_text;
  delete t;
}

void Abort(StructuredStream* target, int) {
  delete &Of(target);
}

constexpr StructuredStreamClass kGlobalHistoryReader = {
    "HTMLToGlobalHistory", Finish,       Abort,     PutChar, PutString, PutString,
    BeginElement,          CloseElement, AddEntity, nullptr, nullptr,
};
constexpr StructuredStreamClass kHotlistReader = {
    "HTMLToHotList", Finish,       Abort,     PutChar, PutString, PutString,
    BeginElement,    CloseElement, AddEntity, nullptr, nullptr,
};

void NotifyWatchers(NavKind kind) {
  if (kind == NavKind::kHotlist) {
    Hotlist_NotifyWatchers();
  } else {
    GlobalHistory_NotifyWatchers();
  }
}

void EndReading(NavFile& f, NavFileState state) {
  f.file.reset();
  f.state = state;
  NotifyWatchers(f.kind);
}

// One block of the file into the lexer; false when the reading has ended.
bool ReadBlock(NavFile& f) {
  if (f.state != NavFileState::kReading || !f.parser) return false;
  char block[kReadBlock];
  const long n = f.file->Read(block);
  if (n < 0 || f.bytes_read + n > kMaxFileBytes) {
    SGML_Abort(std::move(f.parser), 0);
    EndReading(f, NavFileState::kUnreadable);
    return false;
  }
  if (n == 0) {
    f.recognised = false;
    SGML_Finish(std::move(f.parser));
    EndReading(f, f.recognised ? NavFileState::kRead : NavFileState::kUnreadable);
    return false;
  }
  f.bytes_read += n;
  SGML_PutBlock(*f.parser, std::string_view(block, static_cast<std::size_t>(n)));
  return true;
}

struct ReadData : FrameData {
  explicit ReadData(NavKind kind) : kind(kind) {}
  NavKind kind;
};

// The reading thread. What it has read stays with the file record when the thread
// is destroyed (at shut-down, say), so a save can read the rest first.
int ReadStep(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT || Load_ThreadIsEnding()) return STATE_DONE;
  NavFile& f = FileOf(FrameData_As<ReadData>(data).kind);
  return ReadBlock(f) ? 1 : STATE_DONE;
}

void StopThread(NavFile& f) {
  if (f.thread_id == 0) return;
  if (AsyncThread* thread = Async_ThreadById(f.thread_id)) Async_DestroyThread(thread);
  f.thread_id = 0;
}

void Forget(NavFile& f) {
  StopThread(f);
  if (f.parser) SGML_Abort(std::move(f.parser), 0);
  f.file.reset();
  f.state = NavFileState::kNotRead;
  f.bytes_read = 0;
}

void Load(NavFile& f, const std::string& path) {
  Forget(f);
  if (f.kind == NavKind::kHotlist) {
    Hotlist_Clear();
  } else {
    GlobalHistory_Clear();
  }
  f.path = path;
  f.url = Url_FromLocalFile(path);
  platform::FileStatus status = platform::FileStatus::kOk;
  f.file = platform::OpenRegularFile(path, &status);
  if (!f.file) {
    // No file: nothing to lose, the first save makes one.
    EndReading(f, status == platform::FileStatus::kMissing ? NavFileState::kRead
                                                           : NavFileState::kUnreadable);
    return;
  }
  auto target = std::make_unique<NavTarget>();
  target->isa = f.kind == NavKind::kHotlist ? &kHotlistReader : &kGlobalHistoryReader;
  // The files are written in Shift-JIS: taking that as detected keeps the detector
  // from reading half-width katakana as EUC.
  target->detected_code = JapaneseCode::kShiftJis;
  target->file = &f;
  f.parser = SGML_Create(nullptr, TagTable_Html(), target.get(), 0);
  if (!f.parser) {
    EndReading(f, NavFileState::kUnreadable);
    return;
  }
  target.release();  // the lexer ends it
  SGML_SetValueLimit(*f.parser, kMaxUrlBytes);
  f.state = NavFileState::kReading;
  AsyncThread* thread = Async_CreateThread(ReadStep, std::make_unique<ReadData>(f.kind), nullptr);
  f.thread_id = thread ? thread->id : 0;
}

void FinishReading(NavFile& f) {
  if (f.state != NavFileState::kReading) return;
  StopThread(f);
  while (ReadBlock(f)) {
  }
}

// Whether the file may be replaced: it was read whole (a read still going on is
// finished first).
bool MayWriteOver(NavFile& f) {
  FinishReading(f);
  switch (f.state) {
    case NavFileState::kRead:
      return true;
    case NavFileState::kUnreadable:
      ReportNotWrittenOver(f.path);
      return false;
    case NavFileState::kNotRead:
    case NavFileState::kReading:
      return false;
  }
  return false;
}

int Write(const std::string& path, const std::string& text) {
  if (platform::ReplaceFileAtomically(path, text) == 0) return 0;
  Error_Report(ReportWindow(), kMsgSaveFailed, path);
  return -1;
}

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

std::string Header(std::string_view title, std::string_view heading) {
  std::string out(kCharsetLine);
  AppendLine(out, "<title>" + std::string(title) + "</title>");
  AppendLine(out, "");
  AppendLine(out, "<h1>" + std::string(heading) + "</h1>");
  return out;
}

bool PassesExpiry(const GlobalHistoryEntry& entry, int expire_days, std::int64_t now) {
  if (expire_days < 0) return true;
  if (expire_days == 0) return false;
  return (now - entry.time) / kSecondsPerDay <= expire_days;
}

}  // namespace

void GlobalHistory_Load(const std::string& path) {
  Load(FileOf(NavKind::kGlobalHistory), path);
}

void Hotlist_Load(const std::string& path) {
  Load(FileOf(NavKind::kHotlist), path);
}

NavFileState GlobalHistory_FileState() {
  return FileOf(NavKind::kGlobalHistory).state;
}

NavFileState Hotlist_FileState() {
  return FileOf(NavKind::kHotlist).state;
}

void GlobalHistory_FinishReading() {
  FinishReading(FileOf(NavKind::kGlobalHistory));
}

void Hotlist_FinishReading() {
  FinishReading(FileOf(NavKind::kHotlist));
}

std::string GlobalHistory_FileText(int expire_days, std::int64_t now) {
  GlobalHistory_Sort();
  std::string out = Header("Global History", "Global History Page");
  const int count = GlobalHistory_Count();
  for (int i = 0; i < count; ++i) {
    const GlobalHistoryEntry& entry = *GlobalHistory_Get(i);
    if (!PassesExpiry(entry, expire_days, now)) continue;
    out += "<a href=\"" + Nav_EscapeUrl(entry.url) + "\" name=\"" +
           std::to_string(std::max<std::int64_t>(entry.time, 0)) + "\">" +
           Nav_EscapeText(entry.title);
    AppendLine(out, "</a><p>");
  }
  return out;
}

std::string Hotlist_FileText() {
  std::string out = Header("Hotlist", "Hotlist Page");
  const int count = Hotlist_Count();
  for (int i = 0; i < count; ++i) {
    const HotlistEntry& entry = *Hotlist_Get(i);
    out += "<a href=\"" + Nav_EscapeUrl(entry.url) + "\">" + Nav_EscapeText(entry.title);
    AppendLine(out, "</a><p>");
  }
  return out;
}

int GlobalHistory_Save(int expire_days) {
  NavFile& f = FileOf(NavKind::kGlobalHistory);
  if (!MayWriteOver(f)) return -1;
  return Write(f.path, GlobalHistory_FileText(expire_days, Nav_Now()));
}

int Hotlist_Save() {
  NavFile& f = FileOf(NavKind::kHotlist);
  if (!MayWriteOver(f)) return -1;
  return Write(f.path, Hotlist_FileText());
}

int GlobalHistory_Export(const std::string& path) {
  // The whole history, even when the export goes over the history file itself.
  GlobalHistory_FinishReading();
  return Write(path, GlobalHistory_FileText(-1, Nav_Now()));
}

int Hotlist_Export(const std::string& path) {
  Hotlist_FinishReading();
  return Write(path, Hotlist_FileText());
}

void Nav_SetClock(NavClock clock) {
  clock_fn = clock ? clock : SystemNow;
}

std::int64_t Nav_Now() {
  return clock_fn();
}

void Nav_Reset() {
  Forget(FileOf(NavKind::kGlobalHistory));
  Forget(FileOf(NavKind::kHotlist));
  GlobalHistory_Clear();
  Hotlist_Clear();
}

}  // namespace kv

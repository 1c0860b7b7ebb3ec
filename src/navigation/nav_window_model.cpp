// The engine side of the Hotlist and History windows; see nav_window_model.h.
#include "navigation/nav_window_model.h"

#include <algorithm>
#include <charconv>

#include "access/url.h"
#include "access/window_load.h"
#include "core/preferences_file.h"
#include "core/profile_file.h"
#include "navigation/global_history.h"
#include "navigation/nav_files.h"

namespace kv {

namespace {

std::string_view SectionOf(NavWindowMode mode) {
  return mode == NavWindowMode::kHotlist ? "Hotlist Window" : "History Window";
}

// Returns nullopt for a missing key or text that does not start with a number. from_chars stops at
// the first non-digit, so "12px" gives 12, and "-5" gives -5.
std::optional<int> ReadNumber(std::string_view section, std::string_view key) {
  // Up to 31 characters, as the key was always read.
  const std::string text = Profile_GetString(Preferences_FilePath(), section, key, "", 32);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

NavWindowModel::NavWindowModel(NavWindowMode mode) : mode_(mode) {
  Refill();
}

// The selected URL is taken before the rows are cleared. It is the only link between the old rows
// and the new ones.
void NavWindowModel::Refill() {
  // The selection follows its entry; when the entry went, it keeps its row.
  const std::optional<std::string> selected = SelectedUrl();
  rows_.clear();
  if (mode_ == NavWindowMode::kHistory) {
    // This sorts the shared history table itself, newest first. The history rows then follow the
    // table order.
    GlobalHistory_Sort();
    const int count = GlobalHistory_Count();
    rows_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const GlobalHistoryEntry* entry = GlobalHistory_Get(i);
      rows_.push_back({entry->title, entry->url});
    }
  } else {
    const int count = Hotlist_Count();
    rows_.reserve(static_cast<std::size_t>(count));
    // Hotlist rows run in reverse table order, so the newest entry comes first. For example, with
    // three entries, table indices 2, 1, 0 become rows 0, 1, 2.
    for (int i = count - 1; i >= 0; --i) {
      const HotlistEntry* entry = Hotlist_Get(i);
      rows_.push_back({entry->title, entry->url});
    }
  }
  if (selected) {
    auto it = std::find_if(rows_.begin(), rows_.end(),
                           [&](const Row& row) { return row.url == *selected; });
    // When the URL is gone, selection_ keeps its old row number and is clamped below. Deleting the
    // last of five rows takes 4 to 3. With no rows it goes to -1 and then to 0.
    if (it != rows_.end()) selection_ = static_cast<int>(it - rows_.begin());
  }
  if (selection_ >= RowCount()) selection_ = RowCount() - 1;
  if (selection_ < 0) selection_ = 0;
}

const std::string& NavWindowModel::RowText(int row) const {
  // A static empty string keeps the returned reference valid when the row is out of range.
  static const std::string none;
  if (row < 0 || row >= RowCount()) return none;
  return rows_[static_cast<std::size_t>(row)].title;
}

void NavWindowModel::Select(int row) {
  if (row >= 0 && row < RowCount()) selection_ = row;
}

std::optional<std::string> NavWindowModel::SelectedUrl() const {
  if (Selection() < 0) return std::nullopt;
  return rows_[static_cast<std::size_t>(selection_)].url;
}

std::string NavWindowModel::StatusText() const {
  std::optional<std::string> url = SelectedUrl();
  return url ? Url_ShortForDisplay(*url) : std::string();
}

// The entry is built from the row as it was at the last Refill, not read from the table.
std::optional<HotlistEntry> NavWindowModel::SelectedEntry() const {
  if (mode_ != NavWindowMode::kHotlist || Selection() < 0) return std::nullopt;
  const Row& row = rows_[static_cast<std::size_t>(selection_)];
  return HotlistEntry{row.url, row.title};
}

NavButtons NavWindowModel::Buttons() const {
  NavButtons b;
  const bool selected = Selection() >= 0;
  const bool hotlist = mode_ == NavWindowMode::kHotlist;
  b.go_to = selected;
  b.delete_entry = selected;
  b.edit = selected && hotlist;
  b.export_list = RowCount() > 0;
  // Up is off on the first row and down on the last. Only the hotlist can be reordered.
  b.move_up = selected && hotlist && selection_ > 0;
  b.move_down = selected && hotlist && selection_ + 1 < RowCount();
  return b;
}

// Rows carry no table index, so it is looked up by URL on each call. The result is -1 when the
// entry has left the table since the last Refill.
int NavWindowModel::TableIndexOf(const Row& row) const {
  if (mode_ == NavWindowMode::kHotlist) return Hotlist_Find(row.url);
  const int count = GlobalHistory_Count();
  for (int i = 0; i < count; ++i) {
    if (GlobalHistory_Get(i)->url == row.url) return i;
  }
  return -1;
}

void NavWindowModel::DeleteSelected() {
  if (Selection() < 0) return;
  const int index = TableIndexOf(rows_[static_cast<std::size_t>(selection_)]);
  if (index >= 0) {
    if (mode_ == NavWindowMode::kHotlist) {
      Hotlist_Delete(index);
    } else {
      // Removing a history entry does not tell the watchers. This window refills itself just
      // below.
      GlobalHistory_Remove(index);
    }
  }
  // The selection stays on its row; Refill moves it up when that row is gone.
  Refill();
}

HotlistResult NavWindowModel::EditSelected(std::string_view title, std::string_view url) {
  if (mode_ != NavWindowMode::kHotlist || Selection() < 0) return HotlistResult::kNoEntry;
  const int index = TableIndexOf(rows_[static_cast<std::size_t>(selection_)]);
  if (index < 0) return HotlistResult::kNoEntry;
  HotlistResult result = Hotlist_Edit(index, title, url);
  // The window refills even when the edit was refused, and the result is passed on unchanged.
  Refill();
  return result;
}

void NavWindowModel::MoveSelected(int rows) {
  if (mode_ != NavWindowMode::kHotlist || Selection() < 0) return;
  // Rows are reversed from hotlist order, so a negative `rows` moves toward a higher table index.
  // With three entries, row 1 is index 1 and row 0 is index 2, so MoveSelected(-1) calls
  // Hotlist_Move(1, 2).
  const int target_row = selection_ + rows;
  if (target_row < 0 || target_row >= RowCount()) return;
  const int from = TableIndexOf(rows_[static_cast<std::size_t>(selection_)]);
  const int to = TableIndexOf(rows_[static_cast<std::size_t>(target_row)]);
  if (from < 0 || to < 0) return;
  Hotlist_Move(from, to);
  Refill();
}

int NavWindowModel::GoTo(BrowserWindow* target) const {
  std::optional<std::string> url = SelectedUrl();
  if (!target || !url) return -1;
  LoadUrlOptions options;
  // The visit is recorded, as with any other load.
  options.record = true;
  return Window_LoadUrl(target, *url, std::move(options));
}

int NavWindowModel::Export(const std::string& path) const {
  return mode_ == NavWindowMode::kHotlist ? Hotlist_Export(path) : GlobalHistory_Export(path);
}

std::string NavWindowModel::ExportUrl(const std::string& path) {
  return Url_FromLocalFile(path);
}

std::optional<NavWindowPosition> NavWindow_SavedPosition(NavWindowMode mode) {
  std::optional<int> x = ReadNumber(SectionOf(mode), "x");
  std::optional<int> y = ReadNumber(SectionOf(mode), "y");
  // The position is restored only when both coordinates read back.
  if (!x || !y) return std::nullopt;
  return NavWindowPosition{*x, *y};
}

void NavWindow_SavePosition(NavWindowMode mode, NavWindowPosition position) {
  // The batch stays alive for the scope of both writes.
  ProfileBatch batch(Preferences_FilePath());
  Profile_WriteString(Preferences_FilePath(), SectionOf(mode), "x", std::to_string(position.x));
  Profile_WriteString(Preferences_FilePath(), SectionOf(mode), "y", std::to_string(position.y));
}

}  // namespace kv

// What the Hotlist and History windows show and what their buttons do, without
// widgets: the shell's windows are a list and buttons over one NavWindowModel.
//
// The Hotlist window lists the hotlist newest first (row r is table index
// count - 1 - r); the History window lists the global history newest visit first.
// A row shows the entry's title; the status line the selected entry's URL in its
// short display form (no password). Rows are remembered with their URLs, so a
// button acts on the entry the user saw even if the table changed meanwhile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/hotlist.h"

namespace kv {

struct BrowserWindow;

enum class NavWindowMode { kHotlist, kHistory };

struct NavButtons {
  bool go_to = false;
  bool delete_entry = false;
  bool edit = false;  // hotlist only
  bool export_list = false;
  bool move_up = false;  // hotlist only
  bool move_down = false;
};

class NavWindowModel {
 public:
  explicit NavWindowModel(NavWindowMode mode);

  NavWindowMode Mode() const { return mode_; }
  // Reads the rows again from the table. The selection stays on its entry, or on
  // its row when the entry is gone (the row above when it was the last).
  void Refill();
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The title of a row (engine bytes).
  const std::string& RowText(int row) const;
  int Selection() const { return rows_.empty() ? -1 : selection_; }
  void Select(int row);
  std::string StatusText() const;
  std::optional<std::string> SelectedUrl() const;
  // The selected hotlist entry as the Edit dialog starts with it.
  std::optional<HotlistEntry> SelectedEntry() const;
  NavButtons Buttons() const;

  // Delete: the selection stays on the same row, or the row above when the last
  // row went.
  void DeleteSelected();
  // Edit (hotlist): kDuplicate when another entry holds the URL.
  HotlistResult EditSelected(std::string_view title, std::string_view url);
  // Move (hotlist): -1 one row up, +1 one row down; the selection follows.
  void MoveSelected(int rows);
  // Go To: loads the selected entry into `target`, recorded in its history. -1 when
  // there is no target or nothing is selected.
  int GoTo(BrowserWindow* target) const;
  // Export: every entry to `path` (the history without expiry); 0 or -1 after the
  // message. ExportUrl is the "file:" URL the exported file is then shown at.
  int Export(const std::string& path) const;
  static std::string ExportUrl(const std::string& path);

 private:
  struct Row {
    std::string title;
    std::string url;
  };
  int TableIndexOf(const Row& row) const;

  NavWindowMode mode_;
  std::vector<Row> rows_;
  int selection_ = 0;
};

// The window's remembered place on the screen ([Hotlist Window] or [History
// Window] x and y of the preferences file): nullopt unless both are there.
struct NavWindowPosition {
  int x = 0;
  int y = 0;
};
std::optional<NavWindowPosition> NavWindow_SavedPosition(NavWindowMode mode);
void NavWindow_SavePosition(NavWindowMode mode, NavWindowPosition position);

}  // namespace kv

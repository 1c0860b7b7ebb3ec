// What the document model asks of the window history and the global history:
// recording the documents a recorded load shows, recording titles as they become
// known, and the time of a URL's last visit for the visited-link test. The
// navigation subsystem installs the real hooks; until then nothing is recorded
// and no link counts as visited.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

struct BrowserWindow;

class HistoryHooks {
 public:
  virtual ~HistoryHooks() = default;
  // A document became the window's by a load that asked to be recorded.
  virtual void RecordInWindow(BrowserWindow* window, std::string_view url);
  // A visit of `url` at `time`, with its title when one is known.
  virtual void RecordVisit(std::string_view url, std::optional<std::string_view> title,
                           std::int64_t time);
  // When `url` was last visited, or nullopt when it never was.
  virtual std::optional<std::int64_t> LastVisit(std::string_view url);
  // The time visits are recorded with, in seconds since the epoch (UTC). The
  // history owns the wall clock; the do-nothing hooks answer 0.
  virtual std::int64_t Now();
};

// The installed hooks; null installs ones that do nothing.
HistoryHooks& History_Hooks();
void History_SetHooks(HistoryHooks* hooks);

}  // namespace kv

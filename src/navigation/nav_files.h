// The two HTML files of the navigation records: the global history file and the
// hotlist file. Both are HTML that other browsers and people can read, written in
// Shift-JIS with a charset line and CR LF line ends:
//
//   <meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">
//   <title>Global History</title>            <title>Hotlist</title>
//   (an empty line)
//   <h1>Global History Page</h1>             <h1>Hotlist Page</h1>
//   <a href="URL" name="TIME">TITLE</a><p>   <a href="URL">TITLE</a><p>
//
// with one anchor line per entry (the history newest first, the hotlist oldest
// first), '&', '<', '>' and '"' written as references.
//
// Reading: a cooperative thread reads the file a block at a time through the SGML
// lexer into the structured streams HTMLToGlobalHistory and HTMLToHotList, as
// Shift-JIS (the code detector is bypassed, so half-width katakana stay what they
// are), whatever the file's name. Saving replaces the file atomically. A file that
// is still being read is read to its end before it is written; one that could not
// be read whole (or is not one of these files) is never written over.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

enum class NavFileState {
  kNotRead,     // no load was started: nothing may be written over the file
  kReading,     // the reading thread runs
  kRead,        // read to its end (or there was no file)
  kUnreadable,  // could not be read whole, or is not a navigation file
};

// Start-up: empties the table and starts the thread that reads `path` into it.
void GlobalHistory_Load(const std::string& path);
void Hotlist_Load(const std::string& path);
NavFileState GlobalHistory_FileState();
NavFileState Hotlist_FileState();
// Reads what is left of a file still being read, now.
void GlobalHistory_FinishReading();
void Hotlist_FinishReading();

// At exit: the entries whose visit passes the expiry test of `expire_days`
// (History_Expire_Days: 0 keeps none, below 0 all, else those at most that many
// whole days old), newest first, into the file that was read. 0, or -1 after the
// message (a failed write keeps the old file; a file that was not read whole is
// not written).
int GlobalHistory_Save(int expire_days);
// After every change of the hotlist; the same results.
int Hotlist_Save();

// The Export buttons: every entry to a file the user chose, atomically; 0 or -1
// after the message.
int GlobalHistory_Export(const std::string& path);
int Hotlist_Export(const std::string& path);

// The files' text.
std::string GlobalHistory_FileText(int expire_days, std::int64_t now);
std::string Hotlist_FileText();

// The wall clock of the navigation records (visits, expiry); tests set their own.
using NavClock = std::int64_t (*)();
void Nav_SetClock(NavClock clock);
std::int64_t Nav_Now();

// Forgets both files and empties both tables, stopping a reading thread (shut-down,
// tests).
void Nav_Reset();

}  // namespace kv

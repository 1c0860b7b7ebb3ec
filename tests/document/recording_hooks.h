// Hooks for tests of the document model and the builder: every call from the
// document side is written to one log, one line a call, and the hooks answer as
// the test sets them up (visits in the history, scroll results, missing images).
// The forms hooks append the elements a form is made of (the form's begin and end
// and a text field per INPUT) and collect option and text-area text through the
// builder, as the forms subsystem will.
//
// RecordingHooks installs itself for its lifetime.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/form_hooks.h"
#include "document/history_hooks.h"
#include "document/image_hooks.h"
#include "document/layout_hooks.h"
#include "document/map_hooks.h"
#include "document/view_hooks.h"

namespace kv::test {

class FakeImage : public ImageRecord {
 public:
  bool Missing() const override { return missing; }
  bool missing = true;
};

class FakeMap : public ImageMap {};

struct RecordingHooks {
  RecordingHooks();
  ~RecordingHooks();
  RecordingHooks(const RecordingHooks&) = delete;
  RecordingHooks& operator=(const RecordingHooks&) = delete;

  // The log, one call a line.
  std::string Calls() const;
  void Log(std::string line) { log.push_back(std::move(line)); }

  std::vector<std::string> log;
  // History: last visits by URL, and the time it is now.
  std::map<std::string, std::int64_t, std::less<>> visits;
  std::int64_t now = 1'000'000'000;
  // View: the position, and what scrolling to an element answers.
  ScrollPosition scroll;
  bool scroll_succeeds = true;
  // Images made, by URL.
  std::map<std::string, std::shared_ptr<FakeImage>, std::less<>> images;
  std::map<std::string, std::shared_ptr<FakeMap>, std::less<>> maps;

 private:
  struct Forms;
  struct Others;
  std::unique_ptr<Forms> forms_;
  std::unique_ptr<Others> others_;
};

// Text for a log line: printable ASCII as it is, the rest as \xNN.
std::string Printable(std::string_view bytes);

}  // namespace kv::test

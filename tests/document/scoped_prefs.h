// Lets a test change the preferences and puts them back when it ends.
#pragma once

#include "core/preferences.h"

namespace kv::test {

class ScopedPrefs {
 public:
  ScopedPrefs() : saved_(Prefs()) {}
  ~ScopedPrefs() { Prefs() = saved_; }
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;

 private:
  Preferences saved_;
};

}  // namespace kv::test

// Restores the program's preferences when a test that changed them ends.
#pragma once

#include "core/preferences.h"

namespace kv::test {

class PrefsGuard {
 public:
  PrefsGuard() : saved_(Prefs()) {}
  ~PrefsGuard() { Prefs() = saved_; }
  PrefsGuard(const PrefsGuard&) = delete;
  PrefsGuard& operator=(const PrefsGuard&) = delete;

 private:
  Preferences saved_;
};

}  // namespace kv::test

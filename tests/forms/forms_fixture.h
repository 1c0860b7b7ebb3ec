// Documents with real form controls and maps for the forms tests: the builder's
// recording hooks with the forms subsystem's own form and map hooks in place of
// the recording ones, an in-memory control host, and look-ups by field name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "build_support.h"
#include "document/document.h"
#include "forms/control_host.h"
#include "forms/form_builder.h"
#include "forms/image_map.h"
#include "support/prefs_guard.h"

namespace kv::test {

// Writes down what the engine asked of the widgets, one line a call.
class FakeControlHost final : public ControlHost {
 public:
  void ControlChanged(const Document& document, int element) override {
    calls.push_back("changed " + Label(document, element));
  }
  void FocusControl(const Document& document, int element) override {
    calls.push_back("focus " + Label(document, element));
  }
  static std::string Label(const Document& document, int element) {
    const Element& e = document.elements[std::size_t(element)];
    return std::string(Document_Name(document, e)) + "@" + std::to_string(element);
  }
  std::vector<std::string> calls;
};

// The n-th control (0 first) named `name`, or -1.
inline int Control(const Document& d, std::string_view name, int n = 0) {
  for (int i = 0; i >= 0 && std::size_t(i) < d.elements.size();
       i = d.elements[std::size_t(i)].next) {
    const Element& e = d.elements[std::size_t(i)];
    if (!Element_IsFormControl(e.type) || Document_Name(d, e) != name) continue;
    if (n-- == 0) return i;
  }
  return -1;
}

class FormsTest : public ::testing::Test {
 protected:
  FormsTest() {
    Form_SetHooks(&form_hooks_);
    Map_SetHooks(&Map_RegistryHooks());
    Map_FreeAll();
  }
  ~FormsTest() override { Map_FreeAll(); }

  Document& Page(std::string_view html, std::string_view url = kPageUrl) {
    Document* d = harness_.Html(html, Cuts::kWhole, url);
    EXPECT_NE(d, nullptr);
    return *d;
  }
  PrefsGuard prefs_;
  Harness harness_;
  FormBuilderHooks form_hooks_;
};

}  // namespace kv::test

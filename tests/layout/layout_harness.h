// Laying out in tests: a view on the fixed-pitch font system whose client width
// a test sets, and documents built from HTML that are laid out into it after every
// block of input, as a window lays out a document while it loads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_support.h"
#include "document/form_hooks.h"
#include "document/image_hooks.h"
#include "document/layout_hooks.h"
#include "layout/fixed_pitch_fonts.h"
#include "layout/layout.h"
#include "platform/picture.h"
#include "support/prefs_guard.h"

namespace kv::test {

class TestView final : public LayoutView {
 public:
  explicit TestView(int width = 240, int height = 400) : client_{0, 0, width, height} {}
  void SetSize(int width, int height) { client_ = {0, 0, width, height}; }

  FontSystem& Fonts() override { return fonts_; }
  Rect ClientRect() override { return client_; }
  ScrollPosition Scroll() override { return scroll_; }
  void SetScroll(ScrollPosition position) override { scroll_ = position; }
  void Invalidate(const Rect& rect) override { invalidated.push_back(rect); }

  std::vector<Rect> invalidated;

 private:
  FixedPitchFonts fonts_;
  Rect client_;
  ScrollPosition scroll_;
};

// An image record whose state a test sets.
class TestImage final : public ImageRecord {
 public:
  bool Missing() const override { return !picture.has_value() && !failed; }
  bool SizeKnown() const override { return width > 0 || height > 0; }
  int Width() const override { return width; }
  int Height() const override { return height; }
  const platform::Picture* Pixels() const override { return picture ? &*picture : nullptr; }
  bool Failed() const override { return failed; }
  // Gives it a picture of its size, every pixel `argb`.
  void Arrive(std::uint32_t argb = 0xFF00FF00);

  int width = 0;
  int height = 0;
  bool failed = false;
  std::optional<platform::Picture> picture;
};

// A form control with a size and a state a test sets.
class TestControl final : public FormControl {
 public:
  std::optional<ControlSize> Size() const override { return size; }
  std::optional<ControlState> State() const override { return state; }
  std::optional<ControlSize> size;
  std::optional<ControlState> state;
};

// Builds a document element by element.
struct DocMaker {
  DocMaker();
  int Add(ElementType type, int style = 0);
  int Text(std::string_view bytes, int style = 0, int format = 0);
  int Space(int units);
  // The first text element (in chain order) whose text is `bytes`; -1 when none.
  int Find(std::string_view bytes) const;
  const Element& At(int index) const { return document.elements[static_cast<std::size_t>(index)]; }
  // The line holding element `index`, -1 when none.
  int LineOf(int index) const;
  Document document;
};

class LayoutHarness {
 public:
  explicit LayoutHarness(int width = 240);
  ~LayoutHarness();
  LayoutHarness(const LayoutHarness&) = delete;
  LayoutHarness& operator=(const LayoutHarness&) = delete;

  // The document `html` (engine bytes) becomes, laid out after every block.
  Document* Html(std::string_view html, Cuts how = Cuts::kWhole);
  // Lays the document out at another width and gives its dump.
  std::string DumpAt(Document& document, int width);

  TestView view;
  Harness build;
  // The image records the documents' images get, by URL, made on first use.
  std::map<std::string, std::shared_ptr<TestImage>, std::less<>> images;

 private:
  class Hooks;
  class Images;
  std::unique_ptr<Hooks> hooks_;
  std::unique_ptr<Images> images_;
  PrefsGuard prefs_;
};

// A fixture file's bytes.
std::string ReadFixture(const std::string& relative_path);

}  // namespace kv::test

// The layout test harness; see layout_harness.h.
#include "layout_harness.h"

#include <fstream>
#include <sstream>

#include "layout/layout_dump.h"

namespace kv::test {

// Gives the layout a continuation that lays the document out again into the harness's own
// TestView, so each block that Html feeds is laid out into the view a test later resizes;
// FindStyleSheet answers nullptr for every name.
class LayoutHarness::Hooks final : public LayoutHooks {
 public:
  explicit Hooks(TestView& view) : view_(view) {}
  void Continue(BrowserWindow*, Document& document) override { Layout_Continue(document, view_); }
  const StyleSheet* FindStyleSheet(std::string_view) override { return nullptr; }

 private:
  TestView& view_;
};

// Hands out image records by URL from the harness's images map, making an empty TestImage the
// first time a URL is asked for, so a test can later fetch it with images.at and give it a size;
// the requested width and height are ignored.
class LayoutHarness::Images final : public ImageHooks {
 public:
  explicit Images(LayoutHarness& harness) : harness_(harness) {}
  // The transparent std::less<> comparator lets find take the view without a copy; only emplace
  // needs an owned std::string key.
  std::shared_ptr<ImageRecord> Find(std::string_view url, int, int) override {
    auto found = harness_.images.find(url);
    if (found == harness_.images.end())
      found = harness_.images.emplace(std::string(url), std::make_shared<TestImage>()).first;
    return found->second;
  }

 private:
  LayoutHarness& harness_;
};

// Replaces any earlier picture; a zero width or height gives an empty pixel vector, and the size_t
// product keeps large sizes from overflowing int.
void TestImage::Arrive(std::uint32_t argb) {
  picture.emplace();
  picture->width = width;
  picture->height = height;
  picture->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
}

// Marked complete so a pass lays out every line as final; a test that wants a provisional last
// line sets complete back to false.
DocMaker::DocMaker() {
  document.complete = true;
}

int DocMaker::Add(ElementType type, int style) {
  const int index = Document_AppendElement(document, type);
  document.elements[static_cast<std::size_t>(index)].style = static_cast<std::uint8_t>(style);
  return index;
}

// The offset is read before Document_AppendText grows the pool, so the element points at exactly
// the bytes appended next; reversing the two steps would point past them.
int DocMaker::Text(std::string_view bytes, int style, int format) {
  const int index = Add(EL_TEXT, style);
  Element& e = document.elements[static_cast<std::size_t>(index)];
  e.format = static_cast<std::uint8_t>(format);
  e.text_offset = static_cast<std::int32_t>(document.pool.size());
  e.text_length = static_cast<std::int32_t>(bytes.size());
  Document_AppendText(document, bytes);
  return index;
}

int DocMaker::Space(int units) {
  const int index = Add(EL_VSPACE);
  document.elements[static_cast<std::size_t>(index)].space = static_cast<std::uint8_t>(units);
  return index;
}

// Follows the next chain from element 0, so the order is the chain's, not storage order; an empty
// document or a chain ending in -1 gives -1.
int DocMaker::Find(std::string_view bytes) const {
  for (int i = document.elements.empty() ? -1 : 0; i >= 0;) {
    const Element& e = document.elements[static_cast<std::size_t>(i)];
    if (e.type == EL_TEXT && Document_Text(document, e) == bytes) return i;
    i = e.next;
  }
  return -1;
}

// Walks each line from first along next until it reaches last, so an element not yet placed on any
// line, as before a layout pass, gives -1.
int DocMaker::LineOf(int index) const {
  for (std::size_t k = 0; k < document.lines.size(); ++k) {
    for (int i = document.lines[k].first; i >= 0;) {
      if (i == index) return static_cast<int>(k);
      if (i == document.lines[k].last) break;
      i = document.elements[static_cast<std::size_t>(i)].next;
    }
  }
  return -1;
}

// The hooks are set globally: while this harness lives, every layout and image lookup goes through
// its view and map, and the destructor clears both so nothing keeps pointing at a destroyed
// harness.
LayoutHarness::LayoutHarness(int width)
    : view(width), hooks_(std::make_unique<Hooks>(view)), images_(std::make_unique<Images>(*this)) {
  Layout_SetHooks(hooks_.get());
  Image_SetHooks(images_.get());
}

LayoutHarness::~LayoutHarness() {
  Layout_SetHooks(nullptr);
  Image_SetHooks(nullptr);
}

Document* LayoutHarness::Html(std::string_view html, Cuts how) {
  return build.Html(html, how);
}

// Keeps the view's height (ClientRect().bottom, its top being 0) and changes only the width, which
// is what makes the next pass lay out again.
std::string LayoutHarness::DumpAt(Document& document, int width) {
  view.SetSize(width, view.ClientRect().bottom);
  Layout_Continue(document, view);
  return Layout_Dump(document);
}

// A missing file reads as an empty string, which callers such as the golden test assert against.
std::string ReadFixture(const std::string& relative_path) {
  std::ifstream in(std::string(KV_FIXTURES_DIR) + "/" + relative_path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kv::test

// The recording hooks; see recording_hooks.h.
#include "recording_hooks.h"

#include "core/str.h"
#include "document/doc_builder.h"
#include "hex.h"

namespace kv::test {

// Log text for any bytes is whatever Hex makes of them, so the log shows bytes the same way the
// tests build their expected strings with Hex.
std::string Printable(std::string_view bytes) {
  return Hex(bytes);
}

namespace {

// An optional value in the log is either quoted or "-", so a line tells a present empty value ("")
// apart from an absent one (-).
std::string Opt(std::optional<std::string_view> value) {
  return value ? "\"" + Printable(*value) + "\"" : "-";
}

// This overload is for owned strings, such as the option value kept in the builder; it views the
// string and reuses the form above, so both kinds print alike.
std::string Opt(const std::optional<std::string>& value) {
  return value ? Opt(std::optional<std::string_view>(*value)) : "-";
}

// Appends an element of `type` whose text is `text` and name `name`, as the forms
// code does with a field's value and name.
int AddField(DocBuilder& b, ElementType type, std::optional<std::string_view> name,
             std::optional<std::string_view> text) {
  // A negative index means the builder added nothing; the caller then gets -1, and no name or text
  // is set.
  const int index = Document_AddElement(b, type);
  if (index < 0) return -1;
  Document& d = *b.document;
  Element& e = d.elements[static_cast<std::size_t>(index)];
  // Name and text are each set only when given, so an absent one leaves the element as the add
  // made it.
  if (name) Document_SetName(d, e, *name);
  if (text) Document_SetText(d, e, *text);
  return index;
}

}  // namespace

// Each form call is logged first and only then acts on the builder's form state, so the log order
// follows the call order even where the builder refuses an element.
struct RecordingHooks::Forms : FormHooks {
  explicit Forms(RecordingHooks& r) : r(r) {}
  RecordingHooks& r;

  // Writes a pending option to the log and resets the collecting state. It runs before each new
  // option and at the select's end, so each option is logged once, with the text the builder
  // gathered up to that point. For example, Option(true, "v"), then text "A", then SelectEnd
  // gives: option text "Printable(A)" value "Printable(v)" selected.
  void FinishOption(DocBuilder& b) {
    BuilderFormState& f = b.form;
    // With no option open, nothing is logged, so an empty select or the first Option call adds no
    // line.
    if (!f.collecting_option) return;
    r.Log("option text \"" + Printable(f.option_text) + "\" value " + Opt(f.option_value) +
          (f.option_selected ? " selected" : ""));
    f.collecting_option = false;
    f.option_text.clear();
    f.option_value.reset();
  }

  void Begin(DocBuilder& b, std::string_view action,
             std::optional<std::string_view> method) override {
    r.Log("form begin \"" + Printable(action) + "\" method " + Opt(method));
    const int index = AddField(b, EL_FORM_BEGIN, std::nullopt, std::nullopt);
    if (index < 0) return;
    Document& d = *b.document;
    Element& e = d.elements[static_cast<std::size_t>(index)];
    // Only a method equal to "post", in any case, gives FORM_POST; an absent method or any other
    // word falls back to FORM_GET.
    e.form_method = method && Str_EqualNoCase(*method, "post") ? FORM_POST : FORM_GET;
    Document_SetLink(d, e, action);
    b.form.form_element = index;
  }
  void Input(DocBuilder& b, const FormInput& in) override {
    r.Log("input type " + Opt(in.type) + " name " + Opt(in.name) + " value " + Opt(in.value) +
          (in.checked ? " checked" : "") + " src " + Opt(in.src));
    // Every INPUT, whatever its type, becomes one text-field element named by the input's name and
    // holding its value as text; type, checked and src reach only the log.
    AddField(b, EL_TEXT_FIELD, in.name, in.value);
  }
  void SelectBegin(DocBuilder& b, std::optional<std::string_view> name, bool multiple,
                   std::optional<std::string_view> size) override {
    r.Log("select name " + Opt(name) + (multiple ? " multiple" : "") + " size " + Opt(size));
    // A non-negative select_element is what lets Option start collecting below; SelectEnd sets it
    // back to -1.
    b.form.select_element = 0;
  }
  void Option(DocBuilder& b, bool selected, std::optional<std::string_view> value) override {
    FinishOption(b);
    // Outside a select, select_element is negative, so the option is not collected and its text
    // never reaches the log.
    if (b.form.select_element < 0) return;
    b.form.collecting_option = true;
    b.form.option_selected = selected;
    // Without a value, option_value stays empty after FinishOption's reset, so the option's log
    // line shows "-".
    if (value) b.form.option_value = std::string(*value);
  }
  void SelectEnd(DocBuilder& b) override {
    FinishOption(b);
    b.form.select_element = -1;
    r.Log("select end");
  }
  void TextAreaBegin(DocBuilder& b, std::optional<std::string_view> cols,
                     std::optional<std::string_view> name,
                     std::optional<std::string_view> rows) override {
    r.Log("textarea name " + Opt(name) + " cols " + Opt(cols) + " rows " + Opt(rows));
    b.form.collecting_text_area = true;
    // Clearing the buffer keeps an earlier text area's text out of this one's log line.
    b.form.text_area.clear();
  }
  void TextAreaEnd(DocBuilder& b) override {
    r.Log("textarea text \"" + Printable(b.form.text_area) + "\"");
    // The collected text stays in text_area until the next TextAreaBegin clears it.
    b.form.collecting_text_area = false;
  }
  void End(DocBuilder& b) override {
    r.Log("form end");
    AddField(b, EL_FORM_END, std::nullopt, std::nullopt);
  }
  void ShowControls(Document&, bool show) override {
    // This hook only logs; the document is left as it is.
    r.Log(show ? "controls shown" : "controls hidden");
  }
};

namespace {

// The map builder handed out by Begin holds only the key that End and Discard write to the log.
struct RecordingMapBuilder : MapBuilder {
  std::string key;
};

}  // namespace

// One object serves five hook interfaces. Each call is logged and answered from the RecordingHooks
// fields that a test sets beforehand.
struct RecordingHooks::Others : ImageHooks, MapHooks, LayoutHooks, ViewHooks, HistoryHooks {
  explicit Others(RecordingHooks& r) : r(r) {}
  RecordingHooks& r;

  std::shared_ptr<ImageRecord> Find(std::string_view url, int width, int height) override {
    r.Log("image \"" + Printable(url) + "\" " + std::to_string(width) + "x" +
          std::to_string(height));
    // try_emplace makes one FakeImage per URL. A second Find for the same URL, even with another
    // size, returns the same shared record, so a test can change that record's missing flag. The
    // size goes only to the log.
    auto [it, made] = r.images.try_emplace(std::string(url));
    if (made) it->second = std::make_shared<FakeImage>();
    return it->second;
  }

  std::shared_ptr<ImageMap> Use(std::string_view url) override {
    r.Log("map use \"" + Printable(url) + "\"");
    // Maps work as images do: one FakeMap per URL, shared by every later Use of that URL.
    auto [it, made] = r.maps.try_emplace(std::string(url));
    if (made) it->second = std::make_shared<FakeMap>();
    return it->second;
  }
  std::unique_ptr<MapBuilder> Begin(std::string_view name, std::string_view document_url,
                                    std::string_view base_url) override {
    r.Log("map begin \"" + Printable(name) + "\" of \"" + Printable(document_url) + "\" base \"" +
          Printable(base_url) + "\"");
    auto builder = std::make_unique<RecordingMapBuilder>();
    // For example, name "m" in document "d.html" gives the key "d.html#m".
    builder->key = std::string(document_url) + "#" + std::string(name);
    return builder;
  }
  void AddArea(MapBuilder&, const MapAreaAttributes& area) override {
    r.Log("map area shape " + Opt(area.shape) + " coords " + Opt(area.coords) + " href " +
          Opt(area.href) + (area.nohref ? " nohref" : ""));
  }
  void End(std::unique_ptr<MapBuilder> builder) override {
    r.Log("map end \"" + Printable(static_cast<RecordingMapBuilder&>(*builder).key) + "\"");
  }
  void Discard(std::unique_ptr<MapBuilder> builder) override {
    r.Log("map discard \"" + Printable(static_cast<RecordingMapBuilder&>(*builder).key) + "\"");
  }

  void Continue(BrowserWindow*, Document& document) override {
    // Layout only logs the element count, e.g. "layout 3 elements" once three elements have been
    // added.
    r.Log("layout " + std::to_string(document.elements.size()) + " elements");
  }
  const StyleSheet* FindStyleSheet(std::string_view name) override {
    r.Log("style sheet \"" + Printable(name) + "\"");
    // No style sheet is ever found, so callers always take their absent-sheet path.
    return nullptr;
  }

  // This answers the position last set by SetScroll or by the test, and writes nothing to the log.
  ScrollPosition Scroll(BrowserWindow*) override { return r.scroll; }
  void SetScroll(BrowserWindow*, ScrollPosition position) override {
    r.scroll = position;
    r.Log("scroll to " + std::to_string(position.x) + "," + std::to_string(position.y));
  }
  bool ScrollToElement(BrowserWindow*, Document&, int element) override {
    // Success is whatever the test put in scroll_succeeds; a failure is marked in the log line.
    r.Log("scroll to element " + std::to_string(element) + (r.scroll_succeeds ? "" : " (fails)"));
    return r.scroll_succeeds;
  }
  void RefreshTitle(BrowserWindow*, const Document& document) override {
    r.Log("title " + (document.title ? "\"" + Printable(*document.title) + "\"" : "-"));
  }

  void RecordInWindow(BrowserWindow*, std::string_view url) override {
    r.Log("window history \"" + Printable(url) + "\"");
  }
  void RecordVisit(std::string_view url, std::optional<std::string_view> title,
                   std::int64_t time) override {
    r.Log("visit \"" + Printable(url) + "\" title " + Opt(title) + " at " + std::to_string(time));
  }
  std::optional<std::int64_t> LastVisit(std::string_view url) override {
    // visits has a transparent comparator, so the string_view looks up without building a string.
    // An unvisited URL gives nullopt.
    auto it = r.visits.find(url);
    if (it == r.visits.end()) return std::nullopt;
    return it->second;
  }
  // The clock is the test's fixed value and is not logged, so visit times in the log are
  // predictable.
  std::int64_t Now() override { return r.now; }
};

RecordingHooks::RecordingHooks()
    : forms_(std::make_unique<Forms>(*this)), others_(std::make_unique<Others>(*this)) {
  // Installed at construction, so hooks called while this object lives reach it.
  Form_SetHooks(forms_.get());
  Image_SetHooks(others_.get());
  Map_SetHooks(others_.get());
  Layout_SetHooks(others_.get());
  View_SetHooks(others_.get());
  History_SetHooks(others_.get());
}

RecordingHooks::~RecordingHooks() {
  // Each hook is reset to nullptr, so none is left pointing at forms_ or others_ once they are
  // destroyed.
  Form_SetHooks(nullptr);
  Image_SetHooks(nullptr);
  Map_SetHooks(nullptr);
  Layout_SetHooks(nullptr);
  View_SetHooks(nullptr);
  History_SetHooks(nullptr);
}

std::string RecordingHooks::Calls() const {
  std::string out;
  // Every line ends with a newline: an empty log gives "", and the lines "a" and "b" give
  // "a\nb\n".
  for (const std::string& line : log)
    out += line + "\n";
  return out;
}

}  // namespace kv::test

// The installed hooks of the document model and the do-nothing ones that stand
// in until the subsystems on the other side install theirs.
#include "document/form_hooks.h"
#include "document/history_hooks.h"
#include "document/image_hooks.h"
#include "document/layout_hooks.h"
#include "document/map_hooks.h"
#include "document/view_hooks.h"

namespace kv {

std::shared_ptr<ImageRecord> ImageHooks::Find(std::string_view, int, int) {
  return nullptr;
}

std::shared_ptr<ImageMap> MapHooks::Use(std::string_view) {
  return nullptr;
}
// A null builder means no map is being built, so End and Discard can later receive null.
std::unique_ptr<MapBuilder> MapHooks::Begin(std::string_view, std::string_view, std::string_view) {
  return nullptr;
}
void MapHooks::AddArea(MapBuilder&, const MapAreaAttributes&) {}
void MapHooks::End(std::unique_ptr<MapBuilder>) {}
void MapHooks::Discard(std::unique_ptr<MapBuilder>) {}
std::optional<std::string> MapHooks::Lookup(const ImageMap&, int, int) {
  return std::nullopt;
}

void FormHooks::Begin(DocBuilder&, std::string_view, std::optional<std::string_view>) {}
void FormHooks::Input(DocBuilder&, const FormInput&) {}
void FormHooks::SelectBegin(DocBuilder&, std::optional<std::string_view>, bool,
                            std::optional<std::string_view>) {}
void FormHooks::Option(DocBuilder&, bool, std::optional<std::string_view>) {}
void FormHooks::SelectEnd(DocBuilder&) {}
void FormHooks::TextAreaBegin(DocBuilder&, std::optional<std::string_view>,
                              std::optional<std::string_view>, std::optional<std::string_view>) {}
void FormHooks::TextAreaEnd(DocBuilder&) {}
void FormHooks::End(DocBuilder&) {}
void FormHooks::ShowControls(Document&, bool) {}

void LayoutHooks::Continue(BrowserWindow*, Document&) {}
const StyleSheet* LayoutHooks::FindStyleSheet(std::string_view) {
  return nullptr;
}

ScrollPosition ViewHooks::Scroll(BrowserWindow*) {
  return {};
}
void ViewHooks::SetScroll(BrowserWindow*, ScrollPosition) {}
bool ViewHooks::ScrollToElement(BrowserWindow*, Document&, int) {
  return false;
}
void ViewHooks::RefreshTitle(BrowserWindow*, const Document&) {}

void HistoryHooks::RecordInWindow(BrowserWindow*, std::string_view) {}
void HistoryHooks::RecordVisit(std::string_view, std::optional<std::string_view>, std::int64_t) {}
std::optional<std::int64_t> HistoryHooks::LastVisit(std::string_view) {
  return std::nullopt;
}
// LastVisit answers nullopt here, so Document_IsVisited returns false before this 0 is ever used.
std::int64_t HistoryHooks::Now() {
  return 0;
}

namespace {

// One installed pointer per kind, falling back to the do-nothing instance.
template <typename Hooks>
struct Installed {
  // A default-constructed instance of the hooks class itself, whose virtual methods are the
  // do-nothing ones above.
  Hooks fallback;
  // Starts at the fallback, so every accessor works before anything is installed.
  Hooks* current = &fallback;
  // Null puts the fallback back. The installed object is only pointed to, not owned, so it must
  // outlive its installation.
  void Set(Hooks* hooks) { current = hooks ? hooks : &fallback; }
};

// One per kind at namespace scope. Each accessor reads `current` on every call, so a new
// installation affects later calls, while a reference taken earlier keeps naming the old object.
Installed<ImageHooks> images;
Installed<MapHooks> maps;
Installed<FormHooks> forms;
Installed<LayoutHooks> layout;
Installed<ViewHooks> view;
Installed<HistoryHooks> history;

}  // namespace

ImageHooks& Image_Hooks() {
  return *images.current;
}
// Passing null uninstalls the image hooks; the same holds for each setter below.
void Image_SetHooks(ImageHooks* hooks) {
  images.Set(hooks);
}
MapHooks& Map_Hooks() {
  return *maps.current;
}
void Map_SetHooks(MapHooks* hooks) {
  maps.Set(hooks);
}
FormHooks& Form_Hooks() {
  return *forms.current;
}
void Form_SetHooks(FormHooks* hooks) {
  forms.Set(hooks);
}
LayoutHooks& Layout_Hooks() {
  return *layout.current;
}
void Layout_SetHooks(LayoutHooks* hooks) {
  layout.Set(hooks);
}
ViewHooks& View_Hooks() {
  return *view.current;
}
void View_SetHooks(ViewHooks* hooks) {
  view.Set(hooks);
}
HistoryHooks& History_Hooks() {
  return *history.current;
}
void History_SetHooks(HistoryHooks* hooks) {
  history.Set(hooks);
}

}  // namespace kv

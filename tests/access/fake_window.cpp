// The test doubles of fake_window.h.
#include "fake_window.h"

#include <algorithm>

#include "access/file_type.h"
#include "core/error.h"
#include "core/error_log.h"

namespace kv::test {

// The store owns the record. The returned pointer stays valid until Drop, because MoveToEnd moves
// the owning pointer but not the record itself.
FakeDocument* FakeStore::Add(std::string url, bool complete, bool show) {
  auto doc = std::make_unique<FakeDocument>();
  doc->url = std::move(url);
  doc->complete = complete;
  FakeDocument* raw = doc.get();
  cache_.push_back(std::move(doc));
  if (show) current_ = raw;
  return raw;
}

// Gives the URLs in cache order.
std::vector<std::string> FakeStore::Urls() const {
  std::vector<std::string> urls;
  for (const auto& d : cache_)
    urls.push_back(d->url);
  return urls;
}

// A linear scan that returns the first exact URL match, or null.
Document* FakeStore::Find(std::string_view url) {
  for (const auto& d : cache_) {
    if (d->url == url) return AsDocument(d.get());
  }
  return nullptr;
}

// Logs the call and makes this document current, as Current() reports.
void FakeStore::Show(Document& d) {
  *log_ += "show " + Of(d).url + " ";
  current_ = &Of(d);
}

// Renames the document and moves it to the newest end. The record keeps its address, so pointers
// held by the loading code stay usable.
void FakeStore::MoveToEnd(Document& d, std::string_view url) {
  auto it =
      std::find_if(cache_.begin(), cache_.end(), [&](const auto& p) { return p.get() == &Of(d); });
  auto moved = std::move(*it);
  cache_.erase(it);
  moved->url = std::string(url);
  cache_.push_back(std::move(moved));
}

// `current_` is cleared first, so that Current() no longer returns a record that erase_if is about
// to free.
void FakeStore::Drop(Document& d) {
  *log_ += "drop " + Of(d).url + " ";
  if (current_ == &Of(d)) current_ = nullptr;
  std::erase_if(cache_, [&](const auto& p) { return p.get() == &Of(d); });
}

void FakeStore::MarkVisited(Document& d) {
  *log_ += "visited " + Of(d).url + " ";
}

// Gives -1 when the document has no element by that name.
int FakeStore::FindName(const Document& d, std::string_view name) {
  auto it = Of(d).names.find(std::string(name));
  return it == Of(d).names.end() ? -1 : it->second;
}

void RecordingFrame::SetTitle(std::string_view title) {
  *log_ += "title[" + std::string(title) + "] ";
}

void RecordingFrame::LayOut(Document& d) {
  *log_ += "layout " + FakeStore::Of(d).url + " ";
}

void RecordingFrame::ScrollToElement(Document&, int element) {
  *log_ += "scroll " + std::to_string(element) + " ";
}

void RecordingHooks::ForgetImages(BrowserWindow*, Document& d) {
  *log_ += "forget-images " + FakeStore::Of(d).url + " ";
}

void RecordingHooks::StartImageThread(BrowserWindow*, Document& d) {
  *log_ += "image-thread " + FakeStore::Of(d).url + " ";
}

void RecordingHooks::RecordWindowHistory(BrowserWindow*, std::string_view url) {
  *log_ += "history " + std::string(url) + " ";
}

void RecordingHooks::RecordGlobalHistory(std::string_view url,
                                         std::optional<std::string_view> title) {
  *log_ += "global " + std::string(url) + " [" + std::string(title.value_or("-")) + "] ";
}

// False while no viewer URL is set, so an empty URL is never treated as shown.
bool RecordingHooks::ShowExistingViewer(std::string_view url) {
  return !viewer_url.empty() && url == viewer_url;
}

void RecordingHooks::AutomationReply(BrowserWindow*, int outcome) {
  *log_ += "reply " + std::to_string(outcome) + " ";
}

// The report hook and the store factory are installed before Window_Create, since the window takes
// its store from the factory.
WindowTest::WindowTest() {
  Error_Reset();
  Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view first, std::string_view) {
    // Each report becomes "pair:first"; the second argument is dropped.
    reports.push_back(std::to_string(pair) + ":" + std::string(first));
  });
  Window_SetDocumentStoreFactory(
      [this](BrowserWindow*) { return std::make_unique<FakeStore>(&log); });
  Load_SetHooks(&hooks);
  window = Window_Create();
  Window_SetFrame(window, &frame);
}

// The windows are destroyed before the factory and hooks are removed. Protocol_Reset drops any
// client a test installed, such as the disk cache test's http client.
WindowTest::~WindowTest() {
  Window_DestroyAll();
  Window_SetDocumentStoreFactory(nullptr);
  Load_SetHooks(nullptr);
  Protocol_Reset();
  Error_SetReportHook(nullptr);
  Error_Reset();
}

// The moved-from string is cleared, so the log is certain to be empty afterwards.
std::string WindowTest::TakeLog() {
  std::string taken = std::move(log);
  log.clear();
  return taken;
}

}  // namespace kv::test

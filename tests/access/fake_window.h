// Test doubles around the window record: a document store whose documents are
// plain records, a frame and load hooks that write what they are asked into a
// log, and a fixture that installs them with the engine's test loop.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/browser_window.h"
#include "access/document_store.h"
#include "access/load_hooks.h"
#include "access/protocol.h"
#include "access/window_frame.h"
#include "support/test_loop.h"

namespace kv::test {

// A document as the store keeps it. The loading code only holds pointers to
// documents and asks the store about them, so a store may hand out its own
// records in their place (they are never used as Document).
struct FakeDocument {
  std::string url;
  std::optional<std::string> title;
  bool complete = true;
  std::map<std::string, int> names;
  int top_element = 0;
  bool images_pending = false;
  std::string text;  // what the export gives
};

class FakeStore : public DocumentStore {
 public:
  explicit FakeStore(std::string* log) : log_(log) {}

  static Document* AsDocument(FakeDocument* f) { return reinterpret_cast<Document*>(f); }
  static FakeDocument& Of(const Document& d) {
    return *reinterpret_cast<FakeDocument*>(const_cast<Document*>(&d));
  }

  // A new cached document, shown when `show`.
  FakeDocument* Add(std::string url, bool complete = true, bool show = false);
  FakeDocument* shown() const { return current_; }
  std::vector<std::string> Urls() const;  // cache order, oldest first

  Document* Find(std::string_view url) override;
  Document* Current() override { return current_ ? AsDocument(current_) : nullptr; }
  bool IsComplete(const Document& d) override { return Of(d).complete; }
  void Show(Document& d) override;
  void MoveToEnd(Document& d, std::string_view url) override;
  void Drop(Document& d) override;
  void MarkVisited(Document& d) override;
  void SetUrl(Document& d, std::string_view url) override { Of(d).url.assign(url); }
  std::string Url(const Document& d) override { return Of(d).url; }
  std::optional<std::string> Title(const Document& d) override { return Of(d).title; }
  int FindName(const Document& d, std::string_view name) override;
  int TopElement(const Document& d) override { return Of(d).top_element; }
  bool ImagesPending(const Document& d) override { return Of(d).images_pending; }
  std::optional<std::string> ExportText(const Document& d) override { return Of(d).text; }

 private:
  std::string* log_;
  std::vector<std::unique_ptr<FakeDocument>> cache_;  // oldest first
  FakeDocument* current_ = nullptr;
};

class RecordingFrame : public WindowFrame {
 public:
  explicit RecordingFrame(std::string* log) : log_(log) {}
  void SetTitle(std::string_view title) override;
  void RefreshCommands() override {}
  void LayOut(Document& d) override;
  void RedrawView() override { *log_ += "redraw "; }
  void ScrollToElement(Document& d, int element) override;
  void SetBusy(bool busy) override { busy_ = busy; }
  bool busy() const { return busy_; }

 private:
  std::string* log_;
  bool busy_ = false;
};

class RecordingHooks : public LoadHooks {
 public:
  explicit RecordingHooks(std::string* log) : log_(log) {}
  void ForgetImages(BrowserWindow*, Document& d) override;
  void StartImageThread(BrowserWindow*, Document& d) override;
  void RecordWindowHistory(BrowserWindow*, std::string_view url) override;
  void RecordGlobalHistory(std::string_view url, std::optional<std::string_view> title) override;
  bool ShowExistingViewer(std::string_view url) override;
  void AutomationReply(BrowserWindow*, int outcome) override;

  std::string viewer_url;  // a viewer window shows this URL

 private:
  std::string* log_;
};

// A window with a fake store, a recording frame and recording hooks; reports are
// collected as "pair:argument" lines.
class WindowTest : public EngineTest {
 protected:
  WindowTest();
  ~WindowTest() override;

  FakeStore& Store(BrowserWindow* w) { return static_cast<FakeStore&>(Window_Documents(w)); }
  FakeStore& store() { return Store(window); }
  // Takes what the log holds so far.
  std::string TakeLog();

  std::string log;
  std::vector<std::string> reports;
  RecordingHooks hooks{&log};
  RecordingFrame frame{&log};
  BrowserWindow* window = nullptr;
};

}  // namespace kv::test

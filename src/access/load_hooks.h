// What the window record and the loading code ask of the subsystems that come
// after them: inline images, the window and global histories, the image viewer
// and sound player windows, the automation interface and the FTP client's kept
// connection. The program installs one object that passes each call on to the
// subsystem that provides it; the defaults do nothing.
#pragma once

#include <optional>
#include <string_view>

namespace kv {

struct BrowserWindow;
class Document;

class LoadHooks {
 public:
  virtual ~LoadHooks() = default;

  // Inline images. Forgets the pictures of the document, so they load again.
  virtual void ForgetImages(BrowserWindow* /*window*/, Document& /*document*/) {}
  // Starts a thread of the window that loads the document's missing images and
  // lays the document out again when one changes its size.
  virtual void StartImageThread(BrowserWindow* /*window*/, Document& /*document*/) {}
  // Pushes the image loader onto the running thread; false when nothing was pushed.
  virtual bool PushImageLoader(BrowserWindow* /*window*/, Document& /*document*/,
                               bool /*local_only*/) {
    return false;
  }
  // Loads the one picture of element `element` again (a right click on it).
  virtual void LoadOneImage(BrowserWindow* /*window*/, Document& /*document*/, int /*element*/) {}

  // Histories.
  virtual void RecordWindowHistory(BrowserWindow* /*window*/, std::string_view /*url*/) {}
  // A visit now, with the title when one is known.
  virtual void RecordGlobalHistory(std::string_view /*url*/,
                                   std::optional<std::string_view> /*title*/) {}

  // Brings an image viewer or sound player window that shows `url` to the front;
  // false when none does.
  virtual bool ShowExistingViewer(std::string_view /*url*/) { return false; }

  // Automation: the reply to the request the window served, the URL echo of a
  // load's end, and the close of a window.
  virtual void AutomationReply(BrowserWindow* /*window*/, int /*outcome*/) {}
  virtual void UrlEcho(BrowserWindow* /*window*/) {}
  virtual void WindowClosing(BrowserWindow* /*window*/) {}

  // A main load of the window ended, whatever its outcome, after its document was
  // laid out (the window history puts back the scroll position of Back and Forward).
  virtual void LoadEnded(BrowserWindow* /*window*/) {}

  // The FTP control connection the window keeps between loads is closed.
  virtual void CloseKeptConnection(BrowserWindow* /*window*/) {}
};

// The installed hooks; null installs the ones that do nothing.
LoadHooks& Load_Hooks();
void Load_SetHooks(LoadHooks* hooks);

}  // namespace kv

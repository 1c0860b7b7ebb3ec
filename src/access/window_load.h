// Loading a URL into a window: the call every command that goes to a URL ends in.
//
// A new load first stops whatever the window was loading. A complete document the
// window has cached is shown again at once (only scrolled to its anchor when it
// is the one shown); otherwise a main load thread fetches the URL through
// Load_Run, follows redirects by starting a new main load of the new address (at
// most kMaxRedirects in a row, never to the address just fetched), reports a
// failed load, and lets the image loader fetch the new document's pictures. The
// status line says "Accessing URL: " with the address meanwhile, at busy level 3.
//
// Window_DownloadUrl loads a URL for saving or a helper program instead
// ("www/unknown"), its bytes as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;

struct LoadUrlOptions {
  bool record = false;  // enter it in the window history and the global history
  bool is_post = false;
  bool reload = false;         // take nothing from a cache
  bool reload_images = false;  // load the pictures of the document again too
  std::optional<std::string> post_data;
  std::optional<std::string> referer;
  // The URL carries what a form with a password field sent (kLoadPrivateUrl).
  bool private_url = false;
  // Save the document to this file instead of presenting it (an automation client
  // asked for it); the file writer of the presentation request writes there.
  std::optional<std::string> save_path;
};

// 0 when a load was started, a cached document shown, or a viewer window brought to
// the front; -1 when no URL was given (or no document holds a URL that is only an
// anchor), after the message. A load that starts no thread ends before this
// returns: an automation client that asked for it is answered then.
int Window_LoadUrl(BrowserWindow* window, std::string_view url, LoadUrlOptions options = {});

void Window_DownloadUrl(BrowserWindow* window, std::string_view url,
                        std::optional<std::string> referer = std::nullopt);

}  // namespace kv

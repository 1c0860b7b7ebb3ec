// The HTTP client in a window: what its status line says while it works, the view
// drawn again after a status whose body is not shown, what it takes from the
// window's presentation request, and the proxy form against a scripted proxy.
#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "access/window_frame.h"
#include "core/status.h"
#include "protocols/http_fixture.h"
#include "protocols/scripted_server.h"

namespace kv {
namespace {

using test::Presented;
using test::PresentedType;
using test::ScriptedServer;

// Writes each new status text and every redraw into a log.
class LoggingFrame : public WindowFrame {
 public:
  explicit LoggingFrame(BrowserWindow* window) : window_(window) {}
  void DrawStatusText() override {
    std::string text = Status_ShownText(window_);
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  void RedrawView() override { ++redraws; }
  std::vector<std::string> texts;
  int redraws = 0;

 private:
  BrowserWindow* window_;
};

class HttpWindowTest : public test::HttpTest {
 protected:
  HttpWindowTest() : window(Window_Create()), frame(window) { Window_SetFrame(window, &frame); }
  ~HttpWindowTest() override {
    Window_SetFrame(window, nullptr);
    Window_DestroyAll();
  }
  BrowserWindow* window;
  LoggingFrame frame;
};

TEST_F(HttpWindowTest, TheStatusLineSaysWhatTheLoadDoesAndIsEmptyAfterIt) {
  ScriptedServer server(
      {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\ntext"});
  // As the window's load does around the client.
  Status_Push(window, 3, "Accessing URL");
  EXPECT_EQ(Run(server.Base() + "/a.txt", {}, window), kLoadHandled);
  Status_Pop(window);
  EXPECT_EQ(frame.texts, (std::vector<std::string>{
                             "Accessing URL", "Connecting to HTTP server", "Accessing URL",
                             "Sending command", "Accessing URL",
                             "Receiving text file (4 bytes): " + server.Base() + "/a.txt", ""}));
  EXPECT_TRUE(window->status.frames.empty());
}

TEST_F(HttpWindowTest, AStatusWhoseBodyIsNotShownDrawsTheViewAgain) {
  ScriptedServer server({"HTTP/1.0 404 Not Found\r\n\r\ngone"});
  EXPECT_EQ(Run(server.Base() + "/gone.html", {}, window), kLoadHandled);
  EXPECT_EQ(frame.redraws, 1);
  EXPECT_TRUE(PresentedType().empty());
}

TEST_F(HttpWindowTest, StoppingTheWindowsLoadPopsWhatItPushed) {
  ScriptedServer server({ScriptedServer::Answer(
      {"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 100\r\n\r\nfirst"}, true)});
  Start(server.Base() + "/slow.gif", {}, window);
  PumpUntil([] { return Presented().bytes == "first"; });
  Async_DestroyWindowThreads(window);
  EXPECT_EQ(result, kLoadNetworkFailure);
  EXPECT_TRUE(window->status.frames.empty());
}

TEST_F(HttpWindowTest, ThroughTheProxyTheWholeUrlIsAskedForAndTheNameMayTypeTheBody) {
  ScriptedServer proxy(
      {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nGIF89a", "HTTP/1.0 200 OK\r\n\r\nx"});
  Prefs().proxy = proxy.Base() + "/";
  Prefs().proxy_cache = false;
  window->presentation->reload = true;
  window->presentation->save = true;
  window->presentation->save_path = "/tmp/saved.gif";
  // A picture of the page: its own request, the window's reload.
  auto through_proxy = [](LoadRequest& r) { r.url->use_proxy = true; };
  EXPECT_EQ(Run("http://origin.example/pics/a.gif", through_proxy, window), kLoadHandled);
  EXPECT_EQ(PresentedType(), "image/gif") << "text/plain from a proxy, retyped by the name";
  EXPECT_TRUE(request->save);
  EXPECT_EQ(request->save_path, "/tmp/saved.gif");

  window->presentation->reload = false;
  Run("http://origin.example/", through_proxy, window);

  std::vector<std::string> heard = proxy.Requests(2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].starts_with("GET http://origin.example/pics/a.gif HTTP/1.0\r\n"))
      << heard[0];
  EXPECT_NE(heard[0].find("\r\nPragma: no-cache\r\n"), std::string::npos) << "a reload";
  EXPECT_EQ(heard[1].find("Pragma"), std::string::npos) << "not a reload";
}

}  // namespace
}  // namespace kv

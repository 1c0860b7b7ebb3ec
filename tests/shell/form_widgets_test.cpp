// Form controls and map pictures as a user meets them: the whole program shows a
// local page, the user types, chooses, resets and submits, or clicks on a map
// picture, and a server on 127.0.0.1 receives the exact request.
#include "shell/form_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/preferences.h"
#include "core/startup.h"
#include "document/document.h"
#include "engine_setup.h"
#include "images/gif_writer.h"
#include "layout/style_sheet.h"
#include "navigation/global_history.h"
#include "navigation/navigation_setup.h"
#include "platform/qt/qt_event_loop.h"
#include "protocols/scripted_server.h"
#include "shell/document_view.h"
#include "shell/frame_window.h"
#include "shell/startup_shell.h"
#include "support/temp_dir.h"

namespace kv::shell {
namespace {

// Linear scan in document order that returns the element index of the first form control with this
// name, or -1 when none matches. With duplicate names, such as a radio group, only the first index
// comes back; the radio click below adds 1 to reach the group's second button.
int ControlNamed(const Document& d, std::string_view name) {
  for (std::size_t i = 0; i < d.elements.size(); ++i)
    if (Element_IsFormControl(d.elements[i].type) && Document_Name(d, d.elements[i]) == name)
      return static_cast<int>(i);
  return -1;
}

// Returns null while no document is shown, or when the control's widget is not of type Widget.
// Steps poll with it until the page's widgets exist.
template <typename Widget>
Widget* WidgetNamed(FrameWindow& frame, std::string_view name) {
  const Document* d = frame.view()->document();
  if (!d) return nullptr;
  return qobject_cast<Widget*>(frame.view()->formWidgets()->WidgetOf(ControlNamed(*d, name)));
}

// 20 seconds of 5 ms ticks.
constexpr int kMaxTicks = 4000;

// The program run on a local page in a fresh settings directory. `step` is called
// whenever the window is idle, with the number of the call, until it returns
// false; then the frame is closed.
class Session {
 public:
  // Each session gets a fresh temporary home whose ini file forces English menus and dialog
  // messages. Extra lines in `ini` are appended after these, so a test row can add its own
  // settings.
  explicit Session(std::string ini = {}) {
    Browser_InstallEngine();
    data_ = std::string(KV_SOURCE_DIR) + "/data/";
    test::WriteFile(home_.path() + "/kestravo.ini",
                    "[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n" + ini);
  }
  // The engine goes out again, so that the next test in this process starts as
  // from nothing (no history file written at its end, say).
  ~Session() {
    // Uninstalling the navigation engine and resetting startup steps and preferences lets the next
    // session in this process begin from scratch.
    Navigation_Uninstall();
    Startup_ResetSteps();
    Prefs() = Preferences{};
  }

  std::string Dir() const { return home_.path(); }

  // The environment variables are scoped to this call and point the program at the temporary home,
  // the source tree's data and the proxy program. A 5 ms timer drives `step` from inside the
  // program's own event loop, and Startup_Main returns once the frame is closed.
  void Run(const std::string& page, const std::function<bool(FrameWindow&, int)>& step) {
    test::ScopedEnv env_home("KESTRAVON_HOME", home_.path());
    test::ScopedEnv env_data("KESTRAVON_DATA_DIR", data_);
    test::ScopedEnv env_runtime("KESTRAVON_RUNTIME_DIR", home_.path() + "/run");
    test::ScopedEnv env_proxy("KESTRAVON_PROXY", KV_PROXY_PROGRAM);
    platform::QtEventLoop loop;
    platform::setEventLoop(&loop);
    QtStartupShell shell;
    int calls = 0;
    int ticks = 0;
    bool closing = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      FrameWindow* frame = shell.frame();
      // Ticks start counting only once a frame with a window exists. `closing` keeps `step` from
      // running again after a close has been requested.
      if (closing || !frame || !frame->window()) return;
      // A scenario that never ends fails instead of hanging the suite.
      const bool late = ++ticks > kMaxTicks;
      EXPECT_FALSE(late) << "the page never reached the expected state";
      // `step` runs only when no background thread is active and a document is present. When the
      // tick limit has passed, this wait is skipped and the `||` below closes the frame without
      // calling `step`.
      if (!late && (Async_AnyThreads() || !frame->view()->document())) return;
      // `calls++` gives the step 0, 1, 2 and so on, counting only the calls that actually ran.
      if (late || !step(*frame, calls++)) {
        closing = true;
        frame->close();
      }
    });
    poll.start(5);
    std::vector<std::string> arguments = {"-nosplash", page};
    EXPECT_EQ(Startup_Main(arguments, shell), 0);
    platform::setEventLoop(nullptr);
  }

 private:
  test::TempDir home_;
  std::string data_;
};

// The smallest HTTP/1.0 answer that carries the title "Sent". Titled(frame, "Sent") therefore
// tells a step that the request has been answered.
const std::string kThanks =
    "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Sent</title>ok";

bool Titled(FrameWindow& frame, const char* title) {
  return frame.windowTitle() == QString::fromUtf8(title);
}

// The expected body traces the typing. "a b&c=d" becomes a+b%26c%3Dd. The textarea's "a", Return,
// "b" becomes a%0D%0Ab. The second radio button sends r=2, and option "two" sends its VALUE 2. The
// two selected list items send m=x&m=z, and the clicked submit button adds go=Send, while the
// reset button adds nothing.
TEST(FormWidgetsTest, TypeChooseResetAndSubmitAPostForm) {
  test::ScriptedServer server({kThanks});
  Session session;
  test::WriteFile(session.Dir() + "/form.htm",
                  "<title>Form</title><FORM METHOD=post ACTION=\"" + server.Base() +
                      "/submit\">"
                      "<INPUT NAME=q VALUE=init> <INPUT TYPE=password NAME=p>"
                      "<INPUT TYPE=checkbox NAME=c> <INPUT TYPE=radio NAME=r VALUE=1 CHECKED>"
                      "<INPUT TYPE=radio NAME=r VALUE=2><SELECT NAME=s><OPTION>one"
                      "<OPTION VALUE=2>two</SELECT><SELECT NAME=m MULTIPLE><OPTION>x<OPTION>y"
                      "<OPTION>z</SELECT><TEXTAREA NAME=t>a</TEXTAREA>"
                      "<INPUT TYPE=hidden NAME=h VALUE=\"=&+\">"
                      "<INPUT TYPE=submit NAME=go VALUE=Send><INPUT TYPE=reset NAME=x></FORM>");
  QString reset_text;
  // Both values start opposite to what is expected, so a step that never ran makes the checks
  // below fail.
  bool reset_checked = true;
  session.Run(session.Dir() + "/form.htm", [&](FrameWindow& frame, int) {
    // The answer page is shown, so the session can end.
    if (Titled(frame, "Sent")) return false;
    auto* q = WidgetNamed<QLineEdit>(frame, "q");
    if (!q || !q->isVisible()) return true;
    EXPECT_EQ(q->text(), QStringLiteral("init"));
    // Change the field and tick the box, then press Reset. Both should be back to their initial
    // state when read just after.
    QTest::keyClicks(q, QStringLiteral(" changed"));
    QTest::mouseClick(WidgetNamed<QCheckBox>(frame, "c"), Qt::LeftButton);
    QTest::mouseClick(WidgetNamed<QPushButton>(frame, "x"), Qt::LeftButton);
    reset_text = q->text();
    reset_checked = WidgetNamed<QCheckBox>(frame, "c")->isChecked();

    // Select all first, so the new text replaces the reset value instead of adding to it.
    q->selectAll();
    QTest::keyClicks(q, QStringLiteral("a b&c=d"));
    QTest::keyClicks(WidgetNamed<QLineEdit>(frame, "p"), QStringLiteral("secret"));
    // A second click ticks the box again after Reset cleared it, so c=on is sent.
    QTest::mouseClick(WidgetNamed<QCheckBox>(frame, "c"), Qt::LeftButton);
    // The second radio button of the group: the first goes off.
    const Document& d = *frame.view()->document();
    auto* second = qobject_cast<QRadioButton*>(
        frame.view()->formWidgets()->WidgetOf(ControlNamed(d, "r") + 1));
    if (second) QTest::mouseClick(second, Qt::LeftButton);
    // Index 1 is option "two", whose VALUE=2 is what gets sent.
    WidgetNamed<QComboBox>(frame, "s")->setCurrentIndex(1);
    auto* m = WidgetNamed<QListWidget>(frame, "m");
    m->item(0)->setSelected(true);
    m->item(2)->setSelected(true);
    auto* t = WidgetNamed<QPlainTextEdit>(frame, "t");
    t->moveCursor(QTextCursor::End);
    // Return in a text area inserts a line break rather than submitting, and the break is sent as
    // CR LF.
    QTest::keyClick(t, Qt::Key_Return);
    QTest::keyClicks(t, QStringLiteral("b"));
    QTest::mouseClick(WidgetNamed<QPushButton>(frame, "go"), Qt::LeftButton);
    // Returning true keeps polling; the next tick ends the session once the "Sent" page shows.
    return true;
  });
  EXPECT_EQ(reset_text, QStringLiteral("init")) << "Reset puts the field's value back";
  EXPECT_FALSE(reset_checked);
  std::vector<std::string> heard = server.Requests(1);
  ASSERT_EQ(heard.size(), 1u);
  const std::string body =
      "q=a+b%26c%3Dd&p=secret&c=on&r=2&s=2&m=x&m=z&t=a%0D%0Ab&h=%3D%26%2B&go=Send";
  EXPECT_TRUE(heard[0].starts_with("POST /submit HTTP/1.0\r\n")) << heard[0];
  EXPECT_NE(heard[0].find("\r\nContent-type: application/x-www-form-urlencoded\r\n"),
            std::string::npos)
      << heard[0];
  EXPECT_NE(heard[0].find("\r\nContent-length: " + std::to_string(body.size()) + "\r\n"),
            std::string::npos)
      << heard[0];
  // The body follows the blank line that ends the headers, and its size must match the
  // Content-length above.
  EXPECT_TRUE(heard[0].ends_with("\r\n\r\n" + body)) << heard[0];
}

TEST(FormWidgetsTest, JapaneseAndLatinTextInEachCodeByGet) {
  struct Row {
    std::string ini;
    QString typed;
    std::string query;
  };
  // Each row holds the extra ini lines, the text typed and the exact escaped query expected under
  // that setting. The first row uses the default setting.
  const std::vector<Row> rows = {
      {"", QString::fromUtf8("日本 a"), "q=%C6%FC%CB%DC+a"},
      {"Form_Kanji_Code=ShiftJIS\n", QString::fromUtf8("日本"), "q=%93%FA%96%7B"},
      {"Form_Kanji_Code=JIS\n", QString::fromUtf8("日本"), "q=%1B%24@F%7CK%5C%1B%28J"},
      {"Code_Conversion=0\n", QString::fromUtf8("café"), "q=caf%E9"},
  };
  // Every row gets its own server and session, so the settings of one row never reach the next.
  for (const Row& row : rows) {
    test::ScriptedServer server({kThanks});
    Session session(row.ini);
    test::WriteFile(
        session.Dir() + "/form.htm",
        "<title>Form</title><FORM ACTION=\"" + server.Base() + "/find\"><INPUT NAME=q></FORM>");
    session.Run(session.Dir() + "/form.htm", [&](FrameWindow& frame, int) {
      if (Titled(frame, "Sent")) return false;
      auto* q = WidgetNamed<QLineEdit>(frame, "q");
      // Once the field holds text, later ticks leave it alone while the answer loads. Without this
      // check the text would be committed and submitted again on every tick.
      if (!q || !q->isVisible() || !q->text().isEmpty()) return true;
      // Japanese arrives from an input method as a committed string.
      QInputMethodEvent typed;
      // A committed input-method string enters the field as one piece, which keys alone could not
      // type.
      typed.setCommitString(row.typed);
      QApplication::sendEvent(q, &typed);
      // The form's only field: Enter submits.
      QTest::keyClick(q, Qt::Key_Return);
      return true;
    });
    std::vector<std::string> heard = server.Requests(1);
    ASSERT_EQ(heard.size(), 1u) << row.ini;
    EXPECT_TRUE(heard[0].starts_with("GET /find?" + row.query + " HTTP/1.0\r\n"))
        << row.ini << heard[0];
  }
}

// The first answer is a page that loads /pic.gif, and the second answers that picture with 404.
// The picture's request is where a Referer would repeat the URL that carries the password.
TEST(FormWidgetsTest, APasswordSentByGetStaysOutOfHistoryRefererAndTitle) {
  test::ScriptedServer server(
      {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
       "Welcome<IMG SRC=/pic.gif>",
       "HTTP/1.0 404 Not found\r\n\r\n"});
  Session session;
  test::WriteFile(session.Dir() + "/login.htm",
                  "<title>Login</title><FORM ACTION=\"" + server.Base() +
                      "/login\"><INPUT NAME=u VALUE=ann><INPUT TYPE=password NAME=p>"
                      "<INPUT TYPE=submit NAME=go VALUE=In></FORM>");
  // `sent` splits the step into two phases. The first fills in and submits the form; the second
  // waits for the welcome page and records the title and history.
  bool sent = false;
  QString title;
  std::vector<std::string> history;
  session.Run(session.Dir() + "/login.htm", [&](FrameWindow& frame, int) {
    if (!sent) {
      auto* p = WidgetNamed<QLineEdit>(frame, "p");
      if (!p || !p->isVisible()) return true;
      QTest::keyClicks(p, QStringLiteral("secret"));
      QTest::mouseClick(WidgetNamed<QPushButton>(frame, "go"), Qt::LeftButton);
      sent = true;
      return true;
    }
    if (!frame.documentText().contains(QStringLiteral("Welcome"))) return true;
    title = frame.windowTitle();
    for (int i = 0; i < GlobalHistory_Count(); ++i)
      history.push_back(GlobalHistory_Get(i)->url);
    return false;
  });
  // Two requests are expected: the form's GET and the picture's GET.
  std::vector<std::string> heard = server.Requests(2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].starts_with("GET /login?u=ann&p=secret&go=In HTTP/1.0\r\n")) << heard[0];
  EXPECT_TRUE(heard[1].starts_with("GET /pic.gif HTTP/1.0\r\n")) << heard[1];
  EXPECT_EQ(heard[1].find("Referer:"), std::string::npos) << heard[1];
  EXPECT_FALSE(title.contains(QStringLiteral("secret"))) << title.toStdString();
  for (const std::string& url : history)
    EXPECT_EQ(url.find("secret"), std::string::npos) << url;
  // An empty history would make the loop above check nothing.
  EXPECT_FALSE(history.empty()) << "the login page itself is in the history";
}

// A GIF picture of 40 x 40 white pixels.
std::string BlankGif() {
  // One 40 x 40 image in which every pixel uses palette index 0.
  test::GifWriter gif;
  gif.Screen(40, 40, {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0})
      .Image(test::GifImage(40, 40, std::vector<std::uint8_t>(40 * 40, 0)))
      .Trailer();
  return std::string(gif.Data().begin(), gif.Data().end());
}

// The six points trace these hits. (2,2) lies in rect 0..9. (30,6) is 1 pixel from the circle's
// centre (30,5), within radius 4. (3,25) lies inside the triangle (0,20), (20,20), (0,39). (35,35)
// hits no area, so the default area is used. The ISMAP link gets "?4,7" appended. The third
// picture takes its map from other.htm.
TEST(FormWidgetsTest, ClicksOnMapPicturesLoadTheirTargets) {
  // One answer per click, six in all.
  test::ScriptedServer server({kThanks, kThanks, kThanks, kThanks, kThanks, kThanks});
  Session session;
  test::WriteFile(session.Dir() + "/m.gif", BlankGif());
  const std::string s = server.Base();
  test::WriteFile(session.Dir() + "/maps.htm",
                  "<title>Maps</title><IMG SRC=m.gif USEMAP=#m><BR>"
                  "<A HREF=\"" +
                      s +
                      "/server\"><IMG SRC=m.gif ISMAP></A><BR>"
                      "<IMG SRC=m.gif USEMAP=\"other.htm#o\">"
                      "<MAP NAME=m><AREA SHAPE=rect COORDS=0,0,9,9 HREF=\"" +
                      s +
                      "/rect\">"
                      "<AREA SHAPE=circle COORDS=30,5,4 HREF=\"" +
                      s +
                      "/circle\">"
                      "<AREA SHAPE=poly COORDS=0,20,20,20,0,39 HREF=\"" +
                      s +
                      "/poly\">"
                      "<AREA SHAPE=default HREF=\"" +
                      s + "/default\"></MAP>");
  test::WriteFile(session.Dir() + "/other.htm",
                  "<MAP NAME=o><AREA COORDS=0,0,39,39 HREF=\"" + s + "/other\"></MAP>");
  // Points inside a picture: the rectangle, the circle, the polygon and none of
  // them (default) of the first; the server-side map; the map of another file.
  struct Click {
    std::size_t picture;
    QPoint at;
    const char* target;
  };
  const std::vector<Click> clicks = {{0, {2, 2}, "/rect"},       {0, {30, 6}, "/circle"},
                                     {0, {3, 25}, "/poly"},      {0, {35, 35}, "/default"},
                                     {1, {4, 7}, "/server?4,7"}, {2, {20, 20}, "/other"}};
  // `next` is the click to make next. `back` is set while a target page is loading.
  std::size_t next = 0;
  bool back = false;
  std::vector<QString> shown;  // the status text under the pointer before each click
  const std::string maps_url = "file://" + session.Dir() + "/maps.htm";
  session.Run(session.Dir() + "/maps.htm", [&](FrameWindow& frame, int) {
    // After each target page has shown, the map page is loaded again by its file URL for the next
    // click.
    if (back) {
      // A target has been shown: back to the map page for the next click.
      if (!Titled(frame, "Sent")) return true;
      back = false;
      Window_LoadUrl(frame.window(), maps_url);
      return true;
    }
    if (next == clicks.size()) return false;
    if (!Titled(frame, "Maps")) return true;
    const Document& d = *frame.view()->document();
    std::vector<const Element*> pictures;
    for (const Element& e : d.elements)
      if (e.type == EL_IMAGE && e.right > e.left) pictures.push_back(&e);
    if (pictures.size() < 3) return true;
    const Element& picture = *pictures[clicks[next].picture];
    const int border = d.style_sheet ? d.style_sheet->image_border : 0;
    // Converts a point in the picture to viewport coordinates: element position plus the style
    // sheet's image border, minus the window's scroll. For example, left 8, border 2, x 30 and
    // scroll 0 give 40.
    const QPoint at(picture.left + border + clicks[next].at.x() - frame.window()->scroll_x,
                    picture.top + border + clicks[next].at.y() - frame.window()->scroll_y);
    // Moving the pointer there first makes the status bar show the target. That text is recorded
    // before the click.
    QTest::mouseMove(frame.view()->viewport(), at);
    shown.push_back(frame.statusText());
    QTest::mouseClick(frame.view()->viewport(), Qt::LeftButton, {}, at);
    ++next;
    back = true;
    return true;
  });
  std::vector<std::string> heard = server.Requests(clicks.size());
  ASSERT_EQ(heard.size(), clicks.size());
  ASSERT_EQ(shown.size(), clicks.size());
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    EXPECT_TRUE(heard[i].starts_with("GET " + std::string(clicks[i].target) + " HTTP/1.0\r\n"))
        << clicks[i].target << ": " << heard[i];
    // The status text is the full target URL, including "?4,7" for the server-side map.
    EXPECT_EQ(shown[i], QString::fromStdString(s + clicks[i].target)) << "the status bar";
  }
}

}  // namespace
}  // namespace kv::shell

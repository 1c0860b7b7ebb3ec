// No display; see display_check.h.
#include "display_check.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

QtMessageHandler previous = nullptr;
bool display_refused = false;

// The toolkit first warns that it could not connect to the display, then gives up
// with a fatal message: the pair is a missing display, said plainly.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  QByteArray bytes = text.toLocal8Bit();
  if (std::strstr(bytes.constData(), "could not connect to display")) {
    display_refused = true;
    return;
  }
  if (display_refused) {
    if (type != QtFatalMsg) return;  // the toolkit's own account of the same thing
    DisplayCheck_Report();
    std::fflush(stderr);
    ::_exit(1);
  }
  if (previous) previous(type, context, text);
}

}  // namespace

bool DisplayCheck_NoneConfigured() {
  if (Set("QT_QPA_PLATFORM")) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0) {
      return false;  // offscreen, vnc, ...: a platform that needs no display variable
    }
  }
  return !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

void DisplayCheck_Report() {
  std::fputs(
      "kestravon: no display was found (DISPLAY and WAYLAND_DISPLAY name none that answers), "
      "so no window can be opened.\n"
      "kestravon: without a display, 'kestravon --dump URL' prints a page as text and "
      "'kestravon --screenshot' draws it into a picture.\n",
      stderr);
}

void DisplayCheck_Install() {
  previous = qInstallMessageHandler(OnQtMessage);
}

}  // namespace kv

// The browser with its windows (kestravon-window, which `kestravon` runs for every
// mode that uses Qt): starts Qt, installs the Qt event loop under the engine and
// hands over to start-up, which reads the settings, opens the first frame, runs the
// main loop and shuts the program down in order.
//
// SIGTERM, SIGINT and SIGHUP end the program as closing its last frame does, so the
// settings are written back when the session ends or the program is stopped.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <csignal>
#include <string>
#include <vector>

#include "automation_setup.h"
#include "core/startup.h"
#include "display_check.h"
#include "engine_setup.h"
#include "platform/directories.h"
#include "platform/qt/qt_event_loop.h"
#include "screenshot_mode.h"
#include "shell/errors_dialog.h"
#include "shell/startup_shell.h"

namespace {

int signal_pipe[2] = {-1, -1};

void OnSignal(int) {
  char byte = 1;
  // Only async-signal-safe work here; the event loop picks the byte up.
  [[maybe_unused]] auto written = ::write(signal_pipe[1], &byte, 1);
}

void WatchEndSignals() {
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  kv::platform::eventLoop().watchFd(signal_pipe[0], kv::platform::kFdRead, [](int fd, unsigned) {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    kv::platform::eventLoop().quit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    ::sigaction(sig, &action, nullptr);
}

// The icon of the program's windows, at every size it comes in: the pictures of
// the desktop's icon theme that are installed beside the program directory
// (share/icons beside share/kestravon), or in a build tree the program directory's
// own (data/icons).
QIcon ProgramIcon() {
  QIcon icon;
  const QString dir = QString::fromStdString(kv::platform::ProgramDirectory());
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString file = QStringLiteral("hicolor/%1x%1/apps/kestravon.png").arg(size);
    for (const QString& icons :
         {dir + QStringLiteral("../icons/"), dir + QStringLiteral("icons/")}) {
      if (QFile::exists(icons + file)) {
        icon.addFile(icons + file);
        break;
      }
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  kv::Browser_InstallEngine();
  // Modes that use Qt but show no window go here, before the application starts.
  {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (kv::Screenshot_Requested(arguments)) return kv::Screenshot_Main(argc, argv, arguments);
  }
  if (kv::DisplayCheck_NoneConfigured()) {
    kv::DisplayCheck_Report();
    return 1;
  }
  kv::DisplayCheck_Install();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestravon"));
  // The desktop matches the windows with the desktop entry kestravon.desktop.
  QGuiApplication::setDesktopFileName(QStringLiteral("kestravon"));
  QApplication::setWindowIcon(ProgramIcon());

  kv::platform::QtEventLoop loop;
  kv::platform::setEventLoop(&loop);
  WatchEndSignals();
  // Errors dialogs are owned by their document window's frame once the window record
  // names it; until then they stand on their own.
  kv::shell::ErrorsDialog_Install(nullptr);
  kv::AutomationSetup_Install();

  // Qt has taken its own options out of argv already.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int code = 0;
  {
    kv::shell::QtStartupShell shell;
    code = kv::Startup_Main(arguments, shell);
  }
  // Windows still open (a splash that outlived the frame) and dialogs closed during
  // shut-down go now, while Qt is still there.
  QApplication::closeAllWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  kv::platform::setEventLoop(nullptr);
  return code;
}

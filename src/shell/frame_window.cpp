// The frame window; see frame_window.h.
#include "shell/frame_window.h"

namespace kv::shell {

QString FrameWindow_EmptyTitle() {
  return QStringLiteral("KESTRAVON - [No Document]");
}

FrameWindow::FrameWindow() {
  setWindowTitle(FrameWindow_EmptyTitle());
  resize(800, 600);
  // The program ends when its last frame closes, so a closed frame is gone.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

}  // namespace kv::shell

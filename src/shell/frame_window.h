// The frame of one browser window: menu bar, toolbar strip, document view and
// status bar around the document. For now an empty frame with its title.
#pragma once

#include <QMainWindow>

namespace kv::shell {

class FrameWindow final : public QMainWindow {
 public:
  FrameWindow();
};

// The caption of a frame that has no document yet.
QString FrameWindow_EmptyTitle();

}  // namespace kv::shell

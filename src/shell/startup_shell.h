// The window system's part of start-up (core/startup.h) with Qt: the screen size,
// the splash, the first window (its record, its frame and the load of the start-up
// URL) and the main loop. When the main loop ends, the placement of the frame
// used last is written to the preferences file and every window goes. Windows the help
// opens are made here too.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/frame_window.h"

namespace kv::shell {

class QtStartupShell final : public StartupShell {
 public:
  QtStartupShell();
  ~QtStartupShell() override;

  ScreenSize Screen() override;
  void ShowSplash() override;
  bool OpenFirstWindow(const std::string& url) override;
  int RunMainLoop() override;

  const std::string& firstUrl() const { return first_url_; }
  FrameWindow* frame() const { return frame_; }
  // A new window with its frame, loading `url`; null when it cannot be made.
  FrameWindow* OpenWindow(const std::string& url);

 private:
  QPointer<FrameWindow> frame_;
  std::string first_url_;
};

// The restored placement of a frame, as the preferences file keeps it.
FramePlacement FrameWindow_Placement(const QWidget& frame);

}  // namespace kv::shell

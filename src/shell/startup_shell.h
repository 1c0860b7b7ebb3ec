// The window system's part of start-up (core/startup.h) with Qt: the screen size,
// the splash, the first frame and the main loop. When the main loop ends, the
// placement of the first frame is written to the preferences file.
#pragma once

#include <memory>
#include <string>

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
  FrameWindow* frame() const { return frame_.get(); }

 private:
  std::unique_ptr<FrameWindow> frame_;
  std::string first_url_;
};

// The restored placement of a frame, as the preferences file keeps it.
FramePlacement FrameWindow_Placement(const QWidget& frame);

}  // namespace kv::shell

// The line-end converter; see net_to_text.h.
#include "access/net_to_text.h"

#include <string>
#include <string_view>

#include "access/stream_classes.h"

namespace kv {

namespace {

int NetToText_Startup(BrowserWindow* window, int state, FrameDataPtr& data);

// PutChar and PutBlock share after_cr_, so a CR LF split between two blocks, or between a PutChar
// and a PutBlock, still yields one CR.
class NetToText final : public Stream {
 public:
  // The base is first given the wrapped class only because class_ is not built yet; SetClass then
  // points it at the copy. class_ is declared before wrapped_, so MakeClass reads `wrapped` before
  // it is moved from.
  explicit NetToText(StreamPtr wrapped)
      : Stream(wrapped->Class()),
        class_(MakeClass(wrapped->Class())),
        wrapped_(std::move(wrapped)) {
    SetClass(class_);
  }

  Stream* Wrapped() { return wrapped_.get(); }

  int PutChar(char byte) override {
    bool after_cr = after_cr_;
    after_cr_ = byte == '\r';
    if (byte == '\n') {
      // The CR before this LF was already passed on, so the LF of a CR LF is dropped and reported
      // as "go on".
      if (after_cr) return 1;
      byte = '\r';
    }
    return wrapped_->PutChar(byte);
  }

  int PutBlock(std::span<const char> bytes) override {
    converted_.clear();
    std::string_view rest(bytes.data(), bytes.size());
    // Only an LF changes anything: the bytes before the next one go as they are.
    while (!rest.empty()) {
      const std::size_t lf = rest.find('\n');
      const std::string_view run = rest.substr(0, lf);
      if (!run.empty()) {
        converted_ += run;
        after_cr_ = run.back() == '\r';
      }
      if (lf == std::string_view::npos) break;
      // A lone LF becomes CR; after a CR, whether in this run or at the end of the previous block,
      // the LF is simply dropped. For "a\r" then "\nb", the second block sends only "b".
      if (!after_cr_) converted_ += '\r';
      after_cr_ = false;
      rest.remove_prefix(lf + 1);
    }
    // An empty block, or one that held only a dropped LF, sends nothing downstream.
    if (converted_.empty()) return 1;
    return wrapped_->PutBlock(converted_);
  }

 protected:
  void Finish() override { Stream_Finish(std::move(wrapped_)); }
  void Abort(int code) override { Stream_Abort(std::move(wrapped_), code); }

 private:
  static StreamClass MakeClass(const StreamClass& wrapped) {
    StreamClass own = StreamClass_For(StreamKind::kNetToText);
    own.progress_text = wrapped.progress_text;
    own.progress_text_sized = wrapped.progress_text_sized;
    // Every converter therefore has a start-up step, which hands over to the step of the wrapped
    // stream.
    own.startup = NetToText_Startup;
    return own;
  }

  StreamClass class_;  // its own copy, with the wrapped class's progress texts
  bool after_cr_ = false;
  StreamPtr wrapped_;
  std::string converted_;
};

// Runs the wrapped stream's start-up step in its place, or answers "go on".
int NetToText_Startup(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<StreamStartupData>(data);
  if (state == STATE_ABORT) return STATE_DONE;
  if (state == STATE_INIT) {
    auto* self = static_cast<NetToText*>(d.stream);
    // The wrapped stream's step writes the shared result itself; when that stream has no step, 1
    // tells the loader to start delivering.
    if (Stream_PushStartup(self->Wrapped(), d.request, d.result)) return 1;
    *d.result = 1;
  }
  return STATE_DONE;
}

}  // namespace

StreamPtr NetToText_New(StreamPtr stream) {
  if (!stream) return nullptr;
  return std::make_unique<NetToText>(std::move(stream));
}

}  // namespace kv

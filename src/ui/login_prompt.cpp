// The login question; see login_prompt.h.
#include "ui/login_prompt.h"

#include "core/async.h"

namespace kv {

namespace {

LoginPrompter& Prompter() {
  static LoginPrompter prompter;
  return prompter;
}

}  // namespace

void Login_SetPrompter(LoginPrompter prompter) {
  Prompter() = std::move(prompter);
}

bool Login_HasPrompter() {
  return static_cast<bool>(Prompter());
}

std::shared_ptr<LoginRequest> Login_Ask(BrowserWindow* window, std::string message,
                                        bool password_only) {
  auto request = std::make_shared<LoginRequest>();
  request->message = std::move(message);
  request->password_only = password_only;
  AsyncThread* thread = Async_CurrentThread();
  request->thread_id = thread ? thread->id : 0;
  // With no prompter, or outside an async thread, nothing can wait, so the request comes back
  // already answered with an empty LoginAnswer (given false).
  if (!Prompter() || thread == nullptr) {
    request->answer = LoginAnswer{};
    return request;
  }
  // The thread is blocked before the prompter runs, so a prompter that answers at once through
  // Login_Answer still finds a blocked thread to wake.
  Async_BlockThread(thread);
  Prompter()(window, request);
  return request;
}

bool Login_Answer(const std::shared_ptr<LoginRequest>& request, LoginAnswer answer) {
  if (!request || request->answer) return false;
  // Cancel resets the whole answer, so fields typed before it are dropped.
  if (!answer.given) answer = LoginAnswer{};
  if (answer.user.size() > kLoginFieldMax) answer.user.resize(kLoginFieldMax);
  if (answer.password.size() > kLoginFieldMax) answer.password.resize(kLoginFieldMax);
  request->answer = std::move(answer);
  // The answer is stored first, and the thread is then looked up again by id, so a thread that
  // ended meanwhile is not found and nothing is woken.
  AsyncThread* thread = Async_ThreadById(request->thread_id);
  if (thread == nullptr) return false;
  Async_UnblockThread(thread);
  return true;
}

}  // namespace kv

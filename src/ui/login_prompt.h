// The user name and password a load asks of the user (a server that wants a
// login). The asking thread blocks while the dialog is open. The question and its
// answer live in a LoginRequest shared by the thread and the dialog, so the
// dialog owns what it writes: when the thread has ended meanwhile (the window
// closed, Stop), the answer goes nowhere and no thread is woken.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

struct BrowserWindow;

inline constexpr std::size_t kLoginFieldMax = 255;

struct LoginAnswer {
  bool given = false;  // OK; Cancel leaves both fields empty
  std::string user;
  std::string password;
};

struct LoginRequest {
  std::string message;  // engine bytes, e.g. "Login failed as User:anonymous."
  bool password_only = false;
  int thread_id = 0;                  // the asking thread
  std::optional<LoginAnswer> answer;  // set once, by the dialog
};

// Shows the dialog for a request (the shell installs it). Without one, every
// request is answered at once with nothing.
using LoginPrompter =
    std::function<void(BrowserWindow* window, std::shared_ptr<LoginRequest> request)>;
void Login_SetPrompter(LoginPrompter prompter);
// Whether a prompter is installed (a program without dialogs has none).
bool Login_HasPrompter();

// From a state function: asks, and blocks the running thread until the answer.
// The caller keeps the request and reads its answer when it runs again.
std::shared_ptr<LoginRequest> Login_Ask(BrowserWindow* window, std::string message,
                                        bool password_only);

// The dialog's answer (fields cut to kLoginFieldMax). The asking thread is woken
// only while it is still the thread that asked; true when it was.
bool Login_Answer(const std::shared_ptr<LoginRequest>& request, LoginAnswer answer);

}  // namespace kv

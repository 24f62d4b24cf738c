#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/single_instance.h"
#include "platform/windows/strings.h"
#include "platform/windows/window.h"

namespace tessaloon::platform {

namespace {

using Clock = std::chrono::steady_clock;

// What the first copy's window answers, so that no other window's reply passes for it.
constexpr LRESULT ANSWER = 0x7e55a100;
// What marks a WM_COPYDATA as a request of a later copy: its text is the request's.
constexpr ULONG_PTR REQUEST_DATA = 0x7e55a101;
// What marks the first copy's WM_COPYDATA back to the asking window: its text is the answer.
constexpr ULONG_PTR ANSWER_DATA = 0x7e55a102;
// How long the first copy waits for the asking window to take its answer.
constexpr UINT ANSWER_SEND_TIMEOUT_MS = 1000;

// The user a process runs as; empty when it cannot be read.
std::vector<BYTE> process_user(DWORD process_id) {
  std::vector<BYTE> user;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (process == nullptr) {
    return user;
  }
  HANDLE token = nullptr;
  if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (!GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
      user.clear();
    }
    CloseHandle(token);
  }
  CloseHandle(process);
  return user;
}

// Whether window belongs to a process of this user.
bool window_of_this_user(HWND window) {
  DWORD owner = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &owner) == 0) {
    return false;
  }
  const std::vector<BYTE> theirs = process_user(owner);
  const std::vector<BYTE> ours = process_user(GetCurrentProcessId());
  return !theirs.empty() && !ours.empty() &&
         EqualSid(reinterpret_cast<const TOKEN_USER*>(theirs.data())->User.Sid,
                  reinterpret_cast<const TOKEN_USER*>(ours.data())->User.Sid);
}

COPYDATASTRUCT copy_data(ULONG_PTR kind, std::string& text) {
  return {kind, static_cast<DWORD>(text.size()), text.data()};
}

// The window's class and title, named alike.
std::wstring wide_name(const std::filesystem::path& folder) {
  return to_wide(instance_name(folder));
}

class WinInstanceClaim : public InstanceClaim {
 public:
  WinInstanceClaim(HANDLE mutex, std::wstring name, Translate localized)
      : _mutex(mutex), _name(std::move(name)), _localized(std::move(localized)) {}

  ~WinInstanceClaim() override {
    if (_window != nullptr) {
      DestroyWindow(_window);
      UnregisterClassW(_name.c_str(), GetModuleHandleW(nullptr));
    }
    CloseHandle(_mutex);
  }

  // The window hears the requests through the message loop: nothing for watch.
  void serve_requests(std::function<std::string(const InstanceRequest&)> on_request,
                      const WatchReadable&) override {
    _on_request = std::move(on_request);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &WinInstanceClaim::window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = _name.c_str();
    if (RegisterClassW(&window_class) == 0) {
      throw_system_error("cannot register the instance window", GetLastError());
    }
    // Message-only: it shows nothing and only later copies look for it.
    _window = CreateWindowExW(0, _name.c_str(), _name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (_window == nullptr) {
      throw_system_error("cannot create the instance window", GetLastError());
    }
  }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    auto* self = window_owner<WinInstanceClaim>(window, message, lparam);
    if (self != nullptr && message == WM_COPYDATA) {
      return self->serve(reinterpret_cast<HWND>(wparam),
                         *reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // The asker names its window, which takes the answer as a WM_COPYDATA of its own.
  LRESULT serve(HWND asker, const COPYDATASTRUCT& data) {
    if (data.dwData != REQUEST_DATA || data.cbData > REQUEST_TEXT_LIMIT || data.lpData == nullptr ||
        !window_of_this_user(asker)) {
      count_refused_request(_localized);
      return 0;
    }
    const std::optional<InstanceRequest> request =
        request_of_text({static_cast<const char*>(data.lpData), data.cbData});
    if (!request) {
      count_refused_request(_localized);
      return 0;
    }
    try {
      std::string answer = _on_request(*request).substr(0, ANSWER_TEXT_LIMIT);
      const COPYDATASTRUCT reply = copy_data(ANSWER_DATA, answer);
      DWORD_PTR taken = 0;
      SendMessageTimeoutW(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(_window),
                          reinterpret_cast<LPARAM>(&reply), SMTO_ABORTIFHUNG,
                          ANSWER_SEND_TIMEOUT_MS, &taken);
      return ANSWER;
    } catch (...) {
      report_exception(_localized(REQUEST_FAILED));
      return 0;
    }
  }

  HANDLE _mutex;
  std::wstring _name;
  const Translate _localized;
  std::function<std::string(const InstanceRequest&)> _on_request;
  HWND _window = nullptr;
};

}  // namespace

std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder,
                                                     Translate localized) {
  const std::wstring name = wide_name(folder);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mutex == nullptr) {
    throw_system_error("cannot make the instance mutex", GetLastError());
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return std::make_unique<WinInstanceClaim>(mutex, name, std::move(localized));
}

namespace {

// A message-only window of the asking copy that takes the first copy's answer.
class AnswerWindow {
 public:
  explicit AnswerWindow(const std::wstring& name) : _class(name + L"-answer") {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &AnswerWindow::window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = _class.c_str();
    RegisterClassW(&window_class);
    _window = CreateWindowExW(0, _class.c_str(), _class.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, GetModuleHandleW(nullptr), this);
    if (_window == nullptr) {
      throw_system_error("cannot create the answer window", GetLastError());
    }
  }
  ~AnswerWindow() {
    DestroyWindow(_window);
    UnregisterClassW(_class.c_str(), GetModuleHandleW(nullptr));
  }
  AnswerWindow(const AnswerWindow&) = delete;
  AnswerWindow& operator=(const AnswerWindow&) = delete;

  HWND handle() const { return _window; }
  const std::optional<std::string>& answer() const { return _answer; }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    auto* self = window_owner<AnswerWindow>(window, message, lparam);
    if (self != nullptr && message == WM_COPYDATA) {
      const auto& data = *reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data.dwData == ANSWER_DATA && data.cbData <= ANSWER_TEXT_LIMIT &&
          (data.lpData != nullptr || data.cbData == 0)) {
        self->_answer.emplace(static_cast<const char*>(data.lpData), data.cbData);
        return TRUE;
      }
      return FALSE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  std::wstring _class;
  HWND _window = nullptr;
  std::optional<std::string> _answer;
};

}  // namespace

std::optional<std::string> ask_running_copy(const std::filesystem::path& folder,
                                            const InstanceRequest& request,
                                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::wstring name = wide_name(folder);
  std::string text = request_text(request);
  const COPYDATASTRUCT data = copy_data(REQUEST_DATA, text);
  const AnswerWindow answer_window(name);
  while (Clock::now() < deadline) {
    const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, name.c_str(), nullptr);
    if (window == nullptr) {
      // The first copy holds the folder but has not yet made its window.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    DWORD first_copy = 0;
    GetWindowThreadProcessId(window, &first_copy);
    // Lets the first copy bring its settings window to the front, which Windows keeps from it.
    AllowSetForegroundWindow(first_copy);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    DWORD_PTR served = 0;
    // The answer's WM_COPYDATA reaches answer_window while this call waits.
    if (SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(answer_window.handle()),
                            reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                            static_cast<UINT>(std::max<long long>(left.count(), 1)),
                            &served) == 0 ||
        static_cast<LRESULT>(served) != ANSWER) {
      return std::nullopt;
    }
    return answer_window.answer();
  }
  return std::nullopt;
}

}  // namespace tessaloon::platform

#include <windows.h>

#include <optional>
#include <thread>
#include <utility>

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

// The window's class and title, named alike.
std::wstring wide_name(const std::filesystem::path& folder) {
  return to_wide(instance_name(folder));
}

class WinInstanceClaim : public InstanceClaim {
 public:
  WinInstanceClaim(HANDLE mutex, std::wstring name) : _mutex(mutex), _name(std::move(name)) {}

  ~WinInstanceClaim() override {
    if (_window != nullptr) {
      DestroyWindow(_window);
      UnregisterClassW(_name.c_str(), GetModuleHandleW(nullptr));
    }
    CloseHandle(_mutex);
  }

  // The window hears the requests through the message loop: nothing for watch.
  void serve_requests(std::function<void(const InstanceRequest&)> on_request,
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
      return self->serve(*reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  LRESULT serve(const COPYDATASTRUCT& data) {
    if (data.dwData != REQUEST_DATA || data.cbData > REQUEST_TEXT_LIMIT || data.lpData == nullptr) {
      return 0;
    }
    const std::optional<InstanceRequest> request =
        request_of_text({static_cast<const char*>(data.lpData), data.cbData});
    if (!request) {
      return 0;
    }
    try {
      _on_request(*request);
      return ANSWER;
    } catch (...) {
      report_exception("Request of another copy failed");
      return 0;
    }
  }

  HANDLE _mutex;
  std::wstring _name;
  std::function<void(const InstanceRequest&)> _on_request;
  HWND _window = nullptr;
};

}  // namespace

std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder) {
  const std::wstring name = wide_name(folder);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mutex == nullptr) {
    throw_system_error("cannot make the instance mutex", GetLastError());
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return std::make_unique<WinInstanceClaim>(mutex, name);
}

bool ask_running_copy(const std::filesystem::path& folder, const InstanceRequest& request,
                      std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::wstring name = wide_name(folder);
  std::string text = request_text(request);
  const COPYDATASTRUCT data{REQUEST_DATA, static_cast<DWORD>(text.size()), text.data()};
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
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(
               window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
               static_cast<UINT>(std::max<long long>(left.count(), 1)), &answer) != 0 &&
           static_cast<LRESULT>(answer) == ANSWER;
  }
  return false;
}

}  // namespace tessaloon::platform

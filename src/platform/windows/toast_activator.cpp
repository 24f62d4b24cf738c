#include "platform/windows/toast_activator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "identity.h"
#include "platform/system.h"
#include "platform/toast.h"
#include "platform/windows/registry_key.h"
#include "platform/windows/strings.h"
#include "platform/windows/toast_activation_abi.h"

namespace tessaloon::platform {

namespace {

// Keeps the calling thread in a single-threaded apartment while the object lives; a thread
// already in the multithreaded one stays there.
class ComApartment {
 public:
  ComApartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    _joined = SUCCEEDED(result);  // S_FALSE too: already in one, which counts again
    if (result != RPC_E_CHANGED_MODE) {
      check_hresult(result, "CoInitializeEx");
    }
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (_joined) {
      CoUninitialize();
    }
  }

 private:
  bool _joined = false;
};

// Where the activator's objects send the answers. Closed when serving ends, as a caller may
// still hold one of them.
class AnswerRoute {
 public:
  explicit AnswerRoute(AnswerSink sink)
      : _sink(std::make_shared<const AnswerSink>(std::move(sink))) {}

  void close() {
    const std::lock_guard lock(_mutex);
    _sink.reset();
  }

  void hand(const ReminderAnswer& answer) const {
    std::shared_ptr<const AnswerSink> sink;
    {
      const std::lock_guard lock(_mutex);
      sink = _sink;
    }
    if (sink) {  // called unlocked: the sink may run messages that bring the next answer
      (*sink)(answer);
    }
  }

 private:
  mutable std::mutex _mutex;
  std::shared_ptr<const AnswerSink> _sink;
};

// The reference count and QueryInterface of a COM object that offers one interface.
template <class Self, class Interface, const GUID& interface_id>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, interface_id)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --_references;
    if (left == 0) {
      delete static_cast<Self*>(this);
    }
    return left;
  }

 private:
  std::atomic<ULONG> _references{1};
};

class ActivationCallback final
    : public ComObject<ActivationCallback, abi::INotificationActivationCallback,
                       abi::IID_INotificationActivationCallback> {
 public:
  explicit ActivationCallback(std::shared_ptr<const AnswerRoute> route) noexcept
      : _route(std::move(route)) {}

  HRESULT STDMETHODCALLTYPE Activate(LPCWSTR, LPCWSTR invoked_args,
                                     const abi::NOTIFICATION_USER_INPUT_DATA*, ULONG) override {
    try {
      if (invoked_args != nullptr) {
        if (const auto answer = answer_of_arguments(to_utf8(invoked_args))) {
          _route->hand(*answer);
        }
      }
      return S_OK;  // arguments of no reminder of ours are passed over
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  std::shared_ptr<const AnswerRoute> _route;
};

class ActivatorFactory final
    : public ComObject<ActivatorFactory, IClassFactory, IID_IClassFactory> {
 public:
  explicit ActivatorFactory(std::shared_ptr<const AnswerRoute> route) noexcept
      : _route(std::move(route)) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
      return CLASS_E_NOAGGREGATION;
    }
    auto* callback = new (std::nothrow) ActivationCallback(_route);
    if (callback == nullptr) {
      return E_OUTOFMEMORY;
    }
    const HRESULT result = callback->QueryInterface(iid, object);
    callback->Release();
    return result;
  }
  // The program's own life, not COM's locks, decides when it ends.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  std::shared_ptr<const AnswerRoute> _route;
};

class ServedActivations final : public ToastActivations {
 public:
  explicit ServedActivations(AnswerSink sink)
      : _route(std::make_shared<AnswerRoute>(std::move(sink))) {
    auto* factory = new ActivatorFactory(_route);
    const HRESULT result = CoRegisterClassObject(toast_activator_clsid(), factory,
                                                 CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &_cookie);
    factory->Release();  // COM keeps its own reference while the class is registered
    check_hresult(result, "CoRegisterClassObject(toast activator)");
  }
  ServedActivations(const ServedActivations&) = delete;
  ServedActivations& operator=(const ServedActivations&) = delete;
  ~ServedActivations() override {
    CoRevokeClassObject(_cookie);
    _route->close();
  }

 private:
  ComApartment _apartment;  // first: joined before the class is registered, left after
  std::shared_ptr<AnswerRoute> _route;
  DWORD _cookie = 0;
};

// Runs the messages waiting on this thread, which bring COM's calls into its apartment; false
// once WM_QUIT has come, posted again for the thread's own loop.
bool run_waiting_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// The first answer heard. In the multithreaded apartment it comes on one of COM's threads.
class FirstAnswer {
 public:
  FirstAnswer() : _heard(CreateEventW(nullptr, TRUE, FALSE, nullptr), &CloseHandle) {
    if (_heard.get() == nullptr) {
      throw_system_error("cannot create an event", GetLastError());
    }
  }
  void take(const ReminderAnswer& answer) {
    const std::lock_guard lock(_mutex);
    if (!_answer) {
      _answer = answer;
      SetEvent(_heard.get());
    }
  }
  std::optional<ReminderAnswer> answer() const {
    const std::lock_guard lock(_mutex);
    return _answer;
  }
  HANDLE heard() const { return _heard.get(); }

 private:
  mutable std::mutex _mutex;
  std::optional<ReminderAnswer> _answer;
  std::unique_ptr<void, decltype(&CloseHandle)> _heard;
};

}  // namespace

const GUID& toast_activator_clsid() {
  static const GUID clsid = [] {
    GUID parsed;
    check_hresult(CLSIDFromString(TOAST_ACTIVATOR_CLSID, &parsed), "CLSIDFromString");
    return parsed;
  }();
  return clsid;
}

void register_toast_activator() {
  RegistryKey server = RegistryKey::create(
      HKEY_CURRENT_USER,
      std::wstring(L"Software\\Classes\\CLSID\\") + TOAST_ACTIVATOR_CLSID + L"\\LocalServer32",
      KEY_SET_VALUE);
  server.set_string(
      L"", L"\"" + executable_path().wstring() + L"\" " + to_wide(TOAST_ACTIVATED_ARGUMENT));
}

std::unique_ptr<ToastActivations> serve_toast_activations(AnswerSink sink) {
  return std::make_unique<ServedActivations>(std::move(sink));
}

std::optional<ReminderAnswer> await_toast_activation(std::chrono::milliseconds timeout) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + timeout;
  const auto first = std::make_shared<FirstAnswer>();
  const auto activations =
      serve_toast_activations([first](const ReminderAnswer& answer) { first->take(answer); });
  for (;;) {
    if (const auto answer = first->answer()) {
      return answer;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) {
      return std::nullopt;
    }
    const HANDLE heard = first->heard();
    MsgWaitForMultipleObjectsEx(1, &heard,
                                static_cast<DWORD>(std::min<long long>(left.count(), 0x7fffffff)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (!run_waiting_messages()) {
      return first->answer();
    }
  }
}

}  // namespace tessaloon::platform

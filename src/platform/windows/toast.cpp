/*
 * Shows reminder toasts through WinRT and gives the program the per-user identity they appear
 * under. The WinRT entry points are looked up at run time, so each caller first obtains the
 * runtime table, then enters an apartment, and only then asks for factories and objects. Showing a
 * toast goes from the manager to a notifier for the app id, then from XML text to a document, a
 * toast and finally the notifier's Show. Two things are shared across calls: the runtime table and
 * a mutex-guarded record of the identity last registered. The small owner classes release strings,
 * references and the apartment on every exit, including when a failed step throws.
 */
#include "platform/windows/toast.h"

#include <shobjidl.h>
#include <windows.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "identity.h"
#include "platform/toast.h"
#include "platform/toast_xml.h"
#include "platform/windows/registry_key.h"
#include "platform/windows/strings.h"
#include "platform/windows/toast_activator.h"
#include "platform/windows/winrt_toast_abi.h"

namespace tessaloon::platform {

namespace {

// WinRT's entry points, taken from combase.dll at run time: systems without it still start.
struct WinRtRuntime {
  using RoInitializeFn = HRESULT(WINAPI*)(int);
  using RoUninitializeFn = void(WINAPI*)();
  using RoGetActivationFactoryFn = HRESULT(WINAPI*)(HSTRING, REFIID, void**);
  using RoActivateInstanceFn = HRESULT(WINAPI*)(HSTRING, IInspectable**);
  using WindowsCreateStringFn = HRESULT(WINAPI*)(LPCWSTR, UINT32, HSTRING*);
  using WindowsDeleteStringFn = HRESULT(WINAPI*)(HSTRING);

  // Each pointer stays null until resolve() finds its export.
  RoInitializeFn ro_initialize = nullptr;
  RoUninitializeFn ro_uninitialize = nullptr;
  RoGetActivationFactoryFn ro_get_activation_factory = nullptr;
  RoActivateInstanceFn ro_activate_instance = nullptr;
  WindowsCreateStringFn windows_create_string = nullptr;
  WindowsDeleteStringFn windows_delete_string = nullptr;

  // A table with even one entry point missing counts as no WinRT at all, so code holding a table
  // calls through it without further null checks.
  bool complete() const {
    return ro_initialize != nullptr && ro_uninitialize != nullptr &&
           ro_get_activation_factory != nullptr && ro_activate_instance != nullptr &&
           windows_create_string != nullptr && windows_delete_string != nullptr;
  }
};

// An export that isn't found leaves the pointer null, which complete() detects afterwards. The
// name and the signature must agree, as the casts drop all type checking.
template <class Function>
void resolve(HMODULE module, const char* name, Function& function) {
  // Through void(*)(), which converts to any function pointer without a cast warning.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loaded once and kept for the whole run; nullptr where WinRT is missing.
const WinRtRuntime* winrt_runtime() {
  // Initialisation of a function's static runs once even when several threads arrive together. A
  // nullptr result is kept too, so a failed load isn't tried again in this run.
  static const WinRtRuntime* const runtime = []() -> const WinRtRuntime* {
    // Searches only the system directory, so a file of the same name beside the executable isn't
    // picked up. The module is never freed once the table is complete, as its pointers lead into
    // it.
    const HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (combase == nullptr) {
      return nullptr;
    }
    auto* loaded = new WinRtRuntime;
    resolve(combase, "RoInitialize", loaded->ro_initialize);
    resolve(combase, "RoUninitialize", loaded->ro_uninitialize);
    resolve(combase, "RoGetActivationFactory", loaded->ro_get_activation_factory);
    resolve(combase, "RoActivateInstance", loaded->ro_activate_instance);
    resolve(combase, "WindowsCreateString", loaded->windows_create_string);
    resolve(combase, "WindowsDeleteString", loaded->windows_delete_string);
    if (!loaded->complete()) {
      delete loaded;
      return nullptr;
    }
    return loaded;
  }();
  return runtime;
}

// For callers that cannot go on without WinRT; the probe asks winrt_runtime() itself and turns
// nullptr into false.
const WinRtRuntime& required_runtime() {
  const WinRtRuntime* runtime = winrt_runtime();
  if (runtime == nullptr) {
    throw std::runtime_error("the Windows Runtime (combase.dll) is not available");
  }
  return *runtime;
}

// Owns one reference of a COM interface.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    // Still null when the call meant to fill it failed or was never reached.
    if (_pointer != nullptr) {
      _pointer->Release();
    }
  }
  Interface* get() const { return _pointer; }
  Interface* operator->() const { return _pointer; }
  // Both put functions expose the raw pointer for a call to fill. Use them only on an empty
  // ComRef: a reference already held would be overwritten without its Release.
  Interface** put() { return &_pointer; }
  void** put_void() { return reinterpret_cast<void**>(&_pointer); }

 private:
  Interface* _pointer = nullptr;
};

class HString {
 public:
  // The length is in UTF-16 units without the terminator, so L"toast" passes 5. When creation
  // fails and the check throws, the destructor doesn't run, so no unmade handle is deleted.
  HString(const WinRtRuntime& runtime, const std::wstring& text) : _runtime(runtime) {
    check_hresult(
        _runtime.windows_create_string(text.c_str(), static_cast<UINT32>(text.size()), &_handle),
        "WindowsCreateString");
  }
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  ~HString() { _runtime.windows_delete_string(_handle); }
  HSTRING get() const { return _handle; }

 private:
  const WinRtRuntime& _runtime;
  HSTRING _handle = nullptr;
};

// Joins the calling thread to the multithreaded apartment for one operation, and leaves it
// again before the thread can end. A thread already in a single-threaded apartment (the UI
// thread, set up by Qt) stays there: WinRT works from both.
class ApartmentScope {
 public:
  explicit ApartmentScope(const WinRtRuntime& runtime) : _runtime(runtime) {
    const HRESULT result = _runtime.ro_initialize(winrt::RO_INIT_MULTITHREADED);
    // S_FALSE, meaning the thread had already joined, is a success as well and needs its own
    // matching uninitialize. RPC_E_CHANGED_MODE added nothing, so it must not be balanced.
    _joined = SUCCEEDED(result);
    if (FAILED(result) && result != RPC_E_CHANGED_MODE) {
      check_hresult(result, "RoInitialize");
    }
  }
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;
  ~ApartmentScope() {
    if (_joined) {
      _runtime.ro_uninitialize();
    }
  }

 private:
  const WinRtRuntime& _runtime;
  bool _joined = false;
};

// The iid must be that of Interface: the result passes through void**, so the compiler cannot
// notice a mismatch.
template <class Interface>
void get_factory(const WinRtRuntime& runtime, const wchar_t* class_name, const GUID& iid,
                 ComRef<Interface>& factory) {
  const HString name(runtime, class_name);
  check_hresult(runtime.ro_get_activation_factory(name.get(), iid, factory.put_void()),
                "RoGetActivationFactory(" + to_utf8(class_name) + ")");
}

// One XmlDocument object is reached through three interfaces: IInspectable from activation,
// IXmlDocumentIO to parse the text, and IXmlDocument for the toast factory. The caller's reference
// keeps the object alive once the local ones are released.
void load_content(const WinRtRuntime& runtime, const std::string& xml,
                  ComRef<winrt::IXmlDocument>& document) {
  const HString name(runtime, winrt::XML_DOCUMENT_CLASS);
  ComRef<IInspectable> instance;
  check_hresult(runtime.ro_activate_instance(name.get(), instance.put()),
                "RoActivateInstance(XmlDocument)");
  ComRef<winrt::IXmlDocumentIO> io;
  check_hresult(instance->QueryInterface(winrt::IID_IXmlDocumentIO, io.put_void()),
                "QueryInterface(IXmlDocumentIO)");
  const HString text(runtime, to_wide(xml));
  check_hresult(io->LoadXml(text.get()), "XmlDocument.LoadXml");
  check_hresult(instance->QueryInterface(winrt::IID_IXmlDocument, document.put_void()),
                "QueryInterface(IXmlDocument)");
}

// The identity is written once, and again whenever the icon changes.
void ensure_app_identity(const std::string& app_id, const std::filesystem::path& icon) {
  struct Registered {
    std::mutex mutex;
    std::optional<std::pair<std::string, std::filesystem::path>> identity;
  };
  // Never destroyed: the scheduler thread may still show a toast while the process ends.
  static Registered* const registered = new Registered;
  // Held during the registration too, so a second thread with the same identity waits, then finds
  // it recorded and returns.
  const std::lock_guard lock(registered->mutex);
  if (registered->identity && registered->identity->first == app_id &&
      registered->identity->second == icon) {
    return;
  }
  register_app_identity(app_id, icon);
  // Recorded only after success: if registration throws, the next call tries again.
  registered->identity.emplace(app_id, icon);
}

// Asks for the manager's factory and nothing more, so probing writes no identity and shows no
// toast.
bool toast_manager_activatable() {
  const WinRtRuntime* runtime = winrt_runtime();
  if (runtime == nullptr) {
    return false;
  }
  try {
    // Declared before statics, so the factory is released while the thread is still in the
    // apartment.
    const ApartmentScope apartment(*runtime);
    ComRef<winrt::IToastNotificationManagerStatics> statics;
    get_factory(*runtime, winrt::TOAST_MANAGER_CLASS, winrt::IID_IToastNotificationManagerStatics,
                statics);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void register_app_identity(const std::string& app_id, const std::filesystem::path& icon) {
  const std::wstring wide_id = to_wide(app_id);
  RegistryKey key = RegistryKey::create(
      HKEY_CURRENT_USER, L"Software\\Classes\\AppUserModelId\\" + wide_id, KEY_SET_VALUE);
  key.set_string(L"DisplayName", wide_id);
  key.set_string(L"CustomActivator", TOAST_ACTIVATOR_CLSID);
  // The key outlives the run, so an icon path stored earlier would remain if it were merely not
  // written.
  if (icon.empty()) {
    key.delete_value(L"IconUri");
  } else {
    key.set_string(L"IconUri", icon.wstring());
  }
  register_toast_activator();
  // Applies to this process alone and isn't stored, unlike the registry values, so every run has
  // to set it again.
  check_hresult(SetCurrentProcessExplicitAppUserModelID(wide_id.c_str()),
                "SetCurrentProcessExplicitAppUserModelID");
}

void register_toast_identity(const std::string& app_id, const std::filesystem::path& icon) {
  ensure_app_identity(app_id, icon);
}

bool toast_facility_present() {
  // Asked on a thread of its own, so the caller's apartment stays free for the GUI toolkit.
  bool present = false;
  std::thread probe([&present] { present = toast_manager_activatable(); });
  // The thread writes to a local of this function; joining keeps that local alive and makes the
  // result visible before it is read.
  probe.join();
  return present;
}

void show_toast(const ToastRequest& request) {
  const WinRtRuntime& runtime = required_runtime();
  const ApartmentScope apartment(runtime);  // declared first, so left after every release

  ComRef<winrt::IToastNotificationManagerStatics> manager;
  get_factory(runtime, winrt::TOAST_MANAGER_CLASS, winrt::IID_IToastNotificationManagerStatics,
              manager);
  // Comes before the notifier is created for the same app id, and after the manager is obtained,
  // so a system without a usable manager gets no registry entries from this call.
  ensure_app_identity(request.app_id, request.icon);
  ComRef<winrt::IToastNotifier> notifier;
  const HString app_id(runtime, to_wide(request.app_id));
  check_hresult(manager->CreateToastNotifierWithId(app_id.get(), notifier.put()),
                "CreateToastNotifierWithId");

  ComRef<winrt::IXmlDocument> content;
  load_content(runtime, toast_xml(request), content);
  ComRef<winrt::IToastNotificationFactory> factory;
  get_factory(runtime, winrt::TOAST_NOTIFICATION_CLASS, winrt::IID_IToastNotificationFactory,
              factory);
  ComRef<winrt::IToastNotification> toast;
  check_hresult(factory->CreateToastNotification(content.get(), toast.put()),
                "CreateToastNotification");
  check_hresult(notifier->Show(toast.get()), "ToastNotifier.Show");
}

}  // namespace tessaloon::platform

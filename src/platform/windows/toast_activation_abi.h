#pragma once

// The COM interface through which Windows hands an unpackaged program the answer to one of its
// toasts, written from Microsoft's documented ABI (mingw ships no header for it).
#include <unknwn.h>

namespace tessaloon::platform::abi {

// One input of a toast (a text box, a choice); ours have none.
struct NOTIFICATION_USER_INPUT_DATA {
  LPCWSTR Key;
  LPCWSTR Value;
};

// INotificationActivationCallback of notificationactivationcallback.h
struct INotificationActivationCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Activate(LPCWSTR app_user_model_id, LPCWSTR invoked_args,
                                             const NOTIFICATION_USER_INPUT_DATA* data,
                                             ULONG count) = 0;
};

inline constexpr GUID IID_INotificationActivationCallback = {
    0x53e31837, 0x6600, 0x4a81, {0x93, 0x95, 0x75, 0xcf, 0xfe, 0x74, 0x6f, 0x94}};

}  // namespace tessaloon::platform::abi

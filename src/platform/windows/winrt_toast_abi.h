#pragma once

// The few WinRT interfaces that showing a toast needs, written from Microsoft's documented ABI
// (mingw ships no headers for them). Each declares its leading methods only, in vtable order,
// up to the last one called.
#include <hstring.h>
#include <inspectable.h>

namespace tessaloon::platform::winrt {

// Windows.Data.Xml.Dom.IXmlDocument: only passed on, never called.
struct IXmlDocument : IInspectable {};

// Windows.Data.Xml.Dom.IXmlDocumentIO
struct IXmlDocumentIO : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};

// Windows.UI.Notifications.IToastNotification: only passed on, never called.
struct IToastNotification : IInspectable {};

// Windows.UI.Notifications.IToastNotificationFactory
struct IToastNotificationFactory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                            IToastNotification** value) = 0;
};

// Windows.UI.Notifications.IToastNotifier
struct IToastNotifier : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;
};

// Windows.UI.Notifications.IToastNotificationManagerStatics
struct IToastNotificationManagerStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING application_id,
                                                              IToastNotifier** result) = 0;
};

inline constexpr GUID IID_IXmlDocument = {
    0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
inline constexpr GUID IID_IXmlDocumentIO = {
    0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
inline constexpr GUID IID_IToastNotificationFactory = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
inline constexpr GUID IID_IToastNotificationManagerStatics = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};

inline constexpr wchar_t XML_DOCUMENT_CLASS[] = L"Windows.Data.Xml.Dom.XmlDocument";
inline constexpr wchar_t TOAST_NOTIFICATION_CLASS[] = L"Windows.UI.Notifications.ToastNotification";
inline constexpr wchar_t TOAST_MANAGER_CLASS[] =
    L"Windows.UI.Notifications.ToastNotificationManager";

// RO_INIT_MULTITHREADED of roapi.h.
inline constexpr int RO_INIT_MULTITHREADED = 1;

}  // namespace tessaloon::platform::winrt

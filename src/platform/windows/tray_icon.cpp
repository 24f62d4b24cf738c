/*
 * Shows an icon with a tooltip, a menu and balloons in the Windows notification area, served by
 * one hidden window. run() creates the window, adds the icon and pumps messages until the icon is
 * stopped. Requests to stop, refresh or show a balloon change shared state under a mutex and post
 * a message, so the work itself happens on the thread inside run(). The shell's events come back
 * through the same window procedure and open the menu, refresh the status or end a balloon. Free
 * functions build the balloon data, menu, tooltip and icon handles for the class.
 */
#include "platform/windows/tray_icon.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "identity.h"
#include "platform/console.h"
#include "platform/tray_failure.h"
#include "platform/windows/strings.h"
#include "platform/windows/window.h"

namespace tessaloon::platform {

namespace {

// These ids follow TRAY_CALLBACK_MESSAGE, which is WM_APP + 1; each must stay distinct, as one
// window procedure receives them all.
constexpr UINT WM_TRAY_STOP = WM_APP + 2;
constexpr UINT WM_TRAY_BALLOON = WM_APP + 3;
constexpr UINT WM_TRAY_STATUS = WM_APP + 4;
// szTip holds 128 characters, the last of them the terminator.
constexpr std::size_t TIP_CAPACITY = 127;
// The mouse over the icon reads the tooltip again, but not at every move.
constexpr ULONGLONG TIP_REFRESH_MS = 1000;
constexpr UINT_PTR BALLOON_TIMER_ID = 1;

// Win32 menus read "&" as the mark of an access key; "&&" shows one.
std::wstring menu_label(const std::string& label) {
  // For example, "Save & quit" becomes "Save && quit".
  std::wstring wide;
  for (const wchar_t c : to_wide(label)) {
    wide += c;
    if (c == L'&') {
      wide += L'&';
    }
  }
  return wide;
}

constexpr SourceText HANDLING_MESSAGE = USER_TEXT("Tray", "сбой обработки сообщения системы");
constexpr SourceText MAKING_PICTURE = USER_TEXT("Tray", "не удалось сделать картинку значка");

bool read_check_state(const TrayMenuEntry& entry, const Translate& localized) {
  // The starting value stands when the reading fails or the entry has no callback: such an entry
  // shows unchecked.
  bool checked = false;
  tray_guarded(localized, READING_CHECK_STATE, [&] { checked = entry.checked && entry.checked(); });
  return checked;
}

bool read_visibility(const TrayMenuEntry& entry, const Translate& localized) {
  // Starts as true, so an entry whose reading fails stays in the menu rather than vanishing.
  bool visible = true;
  tray_guarded(localized, READING_VISIBILITY, [&] { visible = !entry.visible || entry.visible(); });
  return visible;
}

// Fills a fixed text field of NOTIFYICONDATAW, cut to fit with its terminator; a surrogate pair
// is not split.
template <std::size_t size>
void copy_field(const std::wstring& text, wchar_t (&field)[size]) {
  // One place is kept for the terminator: of 200 characters, a field of 128 takes 127, or 126 when
  // the 127th is the first half of a surrogate pair.
  std::size_t length = std::min<std::size_t>(text.size(), size - 1);
  if (length < text.size() && length > 0 && IS_HIGH_SURROGATE(text[length - 1])) {
    --length;
  }
  text.copy(field, length);
  // wstring::copy writes no terminator of its own.
  field[length] = L'\0';
}

void register_window_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = TRAY_WINDOW_CLASS;
  // The class outlives a single icon, so a second icon in the same process finds it registered
  // already and uses it as it is.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw_system_error("cannot register the tray icon's window class", GetLastError());
  }
}

class WinTrayIcon final : public TrayIcon {
 public:
  explicit WinTrayIcon(TrayIconSpec definition)
      : _definition(std::move(definition)),
        _tip(to_wide(_definition.title)),
        _clicks(_definition.menu.size()) {}

  // Blocks the calling thread until the window is destroyed. The window must belong to this
  // thread, as GetMessageW brings only the messages of the thread's own windows.
  void run() override {
    HWND window = create_window();
    if (window == nullptr) {
      return;  // stopped before it started
    }
    _taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    // Explorer's announcement also reaches a program that runs elevated.
    ChangeWindowMessageFilterEx(window, _taskbar_created, MSGFLT_ALLOW, nullptr);
    _icon = create_icon_or_none(_definition.images, GetSystemMetrics(SM_CXSMICON));
    _balloon_icon = create_icon_or_none(_definition.images, GetSystemMetrics(SM_CXICON));
    // Read before the icon is added, so it appears at once with its current tooltip and greyed
    // state.
    read_status();
    add_icon(window);

    MSG message;
    // GetMessageW gives 0 for the WM_QUIT posted at WM_DESTROY and -1 on an error; both end the
    // loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Only icons made here are destroyed. The system's fallback from LoadIconW is shared and is
    // never stored in these fields.
    for (HICON* icon : {&_icon, &_greyed_icon, &_balloon_icon}) {
      if (*icon != nullptr) {
        DestroyIcon(*icon);
        *icon = nullptr;
      }
    }
  }

  void update_menu() override {}  // the menu is built anew at every opening

  // Returns without waiting for run() to end. The request is never cleared: a run() that starts
  // later returns at once, and this object cannot be run again.
  void stop() override {
    const std::lock_guard lock(_mutex);
    _stop_requested = true;
    // Posted, not sent: the handler takes the same mutex, so waiting for it here would deadlock.
    if (_window != nullptr && !PostMessageW(_window, WM_TRAY_STOP, 0, 0)) {
      throw_system_error("cannot stop the tray icon", GetLastError());
    }
  }

  void update_status() override {
    const std::lock_guard lock(_mutex);
    if (_window != nullptr) {
      PostMessageW(_window, WM_TRAY_STATUS, 0, 0);
    }
  }

  // May be called before run() or while there is no taskbar: the balloon waits in the queue until
  // add_icon() succeeds.
  void show_balloon(const std::string& title, const std::string& message,
                    std::optional<std::uint64_t> answers = std::nullopt) override {
    const std::lock_guard lock(_mutex);
    _pending_balloons.push_back({to_wide(title), to_wide(message), answers});
    if (_window != nullptr) {
      PostMessageW(_window, WM_TRAY_BALLOON, 0, 0);
    }
  }

  HWND window() const {
    const std::lock_guard lock(_mutex);
    return _window;
  }

 private:
  // nullptr when stop() came first. Holding the lock, stop() cannot slip in between.
  HWND create_window() {
    // CreateWindowExW calls the window procedure before it returns, while this lock is held, so
    // the handling of creation messages must not take the mutex, which is not recursive.
    const std::lock_guard lock(_mutex);
    if (_stop_requested) {
      return nullptr;
    }
    register_window_class(&WinTrayIcon::window_procedure);
    // Hidden and top-level, not message-only: only top-level windows hear "TaskbarCreated".
    _window =
        CreateWindowExW(WS_EX_TOOLWINDOW, TRAY_WINDOW_CLASS, to_wide(_definition.title).c_str(),
                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (_window == nullptr) {
      throw_system_error("cannot create the tray icon's window", GetLastError());
    }
    return _window;
  }

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    auto* self = window_owner<WinTrayIcon>(window, message, lparam);
    if (self != nullptr) {
      // Since a failure leaves this true, a WM_CLOSE whose callback throws still does not reach
      // DefWindowProcW, which would destroy the window. The guard also keeps exceptions from
      // passing through the Windows code that calls this procedure.
      bool served = true;  // as is a message whose handling failed
      tray_guarded(self->_definition.localized, HANDLING_MESSAGE,
                   [&] { served = self->handle(window, message, wparam, lparam); });
      if (served) {
        return 0;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // Whether the message was served here.
  bool handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == TRAY_CALLBACK_MESSAGE) {
      on_icon_event(window, wparam, lparam);
      return true;
    }
    if (message == WM_COMMAND) {
      run_action(LOWORD(wparam));
      return true;
    }
    if (message == WM_TRAY_BALLOON) {
      show_pending_balloon(window);
      return true;
    }
    if (message == WM_TIMER && wparam == BALLOON_TIMER_ID) {
      balloon_gone(window);
      return true;
    }
    if (message == WM_TRAY_STATUS) {
      show_status(window);
      return true;
    }
    if (message == WM_TIMECHANGE) {
      if (_definition.clock_changed) {
        _definition.clock_changed();
      }
      return true;
    }
    if (message == WM_CLOSE) {
      // Left to DefWindowProc, it would destroy the window and leave the program running unseen.
      if (_definition.close_requested) {
        _definition.close_requested();
      }
      return true;
    }
    if (message == WM_TRAY_STOP) {
      // An open menu runs its own message loop inside show_menu(), and the stop can arrive there;
      // ending the menu lets that call return.
      EndMenu();
      remove_icon(window);
      {
        // Cleared before the window is destroyed, so other threads post nothing to a dead handle.
        // The lock is released first because DestroyWindow calls back into the window procedure.
        const std::lock_guard lock(_mutex);
        _window = nullptr;
      }
      DestroyWindow(window);
      return true;
    }
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
      return true;
    }
    // The id is 0 until it is registered, or if registering fails. Without the second test
    // WM_NULL, which is also 0 and which show_menu() posts, would be taken for a new taskbar.
    if (message == _taskbar_created && _taskbar_created != 0) {
      // A new taskbar: the icon went with the old one, unless it was only rebuilt.
      _icon_shown = true;
      // Deletes only while _icon_shown is set, hence the forced flag above. An icon that survived
      // would otherwise make NIM_ADD fail as a duplicate.
      remove_icon(window);
      add_icon(window);
      return true;
    }
    return false;
  }

  void on_icon_event(HWND window, WPARAM wparam, LPARAM lparam) {
    // Version 4 packs the event into the low word of lparam and the position into wparam; the
    // older layout has the event alone in lparam and no position.
    const UINT event = _version4 ? LOWORD(lparam) : static_cast<UINT>(lparam);
    if (event == NIN_BALLOONUSERCLICK) {
      // Must come before balloon_gone(), which forgets the reminder that the click answers.
      balloon_clicked();
    }
    if (event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE || event == NIN_BALLOONTIMEOUT) {
      balloon_gone(window);
      return;
    }
    // With a reading at 5000 ms, a move at 5900 is passed over and one at 6000 reads again.
    if (event == WM_MOUSEMOVE && GetTickCount64() - _status_read_at >= TIP_REFRESH_MS) {
      show_status(window);
      return;
    }
    // Version 4 sends the button messages as well as these events; serving only these keeps one
    // click from opening the menu twice.
    if (_version4) {
      if (event == WM_CONTEXTMENU || event == NIN_SELECT) {
        show_menu(window, {GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
      }
      return;
    }
    if (event == WM_RBUTTONUP || event == WM_LBUTTONUP) {
      POINT cursor{};
      GetCursorPos(&cursor);
      show_menu(window, cursor);
    }
  }

  // Without our picture the icon falls back to the system's, but the menu still works.
  HICON create_icon_or_none(const std::vector<TrayImage>& images, int wanted_width) const {
    const TrayImage* image = closest_image(images, wanted_width);
    if (image == nullptr) {
      return nullptr;
    }
    HICON icon = nullptr;
    tray_guarded(_definition.localized, MAKING_PICTURE, [&] { icon = create_icon(*image); });
    return icon;
  }

  // Reads the tooltip and the greyed state; tells whether either changed.
  bool read_status() {
    // Set before the callbacks run, so even a failing reading is not repeated at every mouse move.
    _status_read_at = GetTickCount64();
    // Seeded with the present values: a callback that throws leaves whatever was not yet read
    // unchanged.
    std::wstring tip = _tip;
    bool greyed = _greyed;
    tray_guarded(_definition.localized, READING_STATUS, [&] {
      tip = tooltip_text(_definition.title,
                         _definition.tooltip ? _definition.tooltip() : std::vector<std::string>{});
      greyed = _definition.greyed && _definition.greyed();
    });
    const bool changed = tip != _tip || greyed != _greyed;
    _tip = std::move(tip);
    _greyed = greyed;
    return changed;
  }

  void show_status(HWND window) {
    // The reading comes first even without an icon: the new values are kept, and add_icon() shows
    // them later.
    if (!read_status() || !_icon_shown) {
      return;
    }
    NOTIFYICONDATAW data = icon_data(window);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.hIcon = current_icon();
    copy_field(_tip, data.szTip);
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  HICON current_icon() {
    // Falls back step by step: the greyed picture, the normal one, then the system's application
    // icon.
    const HICON greyed = _greyed ? greyed_icon() : nullptr;
    const HICON chosen = greyed != nullptr ? greyed : _icon;
    return chosen != nullptr ? chosen : LoadIconW(nullptr, IDI_APPLICATION);
  }

  // Made the first time the picture shows greyed, as many runs never pause.
  HICON greyed_icon() {
    if (!_greyed_icon_made) {
      // Set before the attempt, so a picture that cannot be made is tried once, not at every
      // refresh.
      _greyed_icon_made = true;
      _greyed_icon =
          create_icon_or_none(greyed_images(_definition.images), GetSystemMetrics(SM_CXSMICON));
    }
    return _greyed_icon;
  }

  // The next queued balloon, unless one is on screen. Kept while the icon is not in the
  // notification area, which shows it once the icon is added.
  void show_pending_balloon(HWND window) {
    while (_icon_shown && !_balloon_on_screen) {
      std::optional<Balloon> balloon;
      {
        // Held only for the queue, so threads calling show_balloon() do not wait for the shell.
        const std::lock_guard lock(_mutex);
        if (_pending_balloons.empty()) {
          return;
        }
        balloon = std::move(_pending_balloons.front());
        _pending_balloons.pop_front();
      }
      NOTIFYICONDATAW data = balloon_data(window, balloon->title, balloon->message, _balloon_icon);
      if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
        write_lines(
            std::cerr,
            _definition.localized(USER_TEXT(
                "Tray", "Tessaloon: область уведомлений не приняла всплывающую подсказку")) +
                "\n");
        // The refused balloon has already left the queue and is dropped; the loop goes on to the
        // next.
        continue;
      }
      _balloon_on_screen = true;
      _balloon_answers = balloon->answers;
      // Keeps the queue moving if the shell never reports the end of this balloon. The timer
      // repeats until balloon_gone() kills it.
      SetTimer(window, BALLOON_TIMER_ID, static_cast<UINT>(_definition.balloon_deadline.count()),
               nullptr);
    }
  }

  // A balloon has no buttons: a click on it counts as done.
  void balloon_clicked() const {
    // A balloon shown without a reminder id reports nothing when clicked.
    if (_balloon_answers && _definition.balloon_answered) {
      _definition.balloon_answered({*_balloon_answers, ReminderOutcome::done});
    }
  }

  // The shell reported the balloon clicked, closed or timed out, or it reported nothing in time.
  void balloon_gone(HWND window) {
    KillTimer(window, BALLOON_TIMER_ID);
    _balloon_on_screen = false;
    _balloon_answers.reset();
    show_pending_balloon(window);
  }

  void show_menu(HWND window, POINT at) {
    const HMENU menu = create_tray_menu(_definition.menu, _definition.localized);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(window);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // The choice is posted as WM_COMMAND and served after this call. run_action() looks it up in
    // the definition, so the menu can be destroyed here.
    TrackPopupMenuEx(menu, align | TPM_RIGHTBUTTON, at.x, at.y, window, nullptr);
    // A known need of notification area menus: this empty message makes the window's thread switch
    // tasks, without which the next menu may close at once.
    PostMessageW(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  void run_action(UINT command_id) {
    // Command 3 is entry 2. Command 0 would wrap round to a huge index, and the test below turns
    // it away.
    const std::size_t index = command_id - TRAY_FIRST_COMMAND_ID;
    // The order matters: the index is checked before it is used, and the click spacing is asked
    // last, only for an entry that has an action.
    if (command_id < TRAY_FIRST_COMMAND_ID || index >= _definition.menu.size() ||
        !_definition.menu[index].action || !_clicks.admits(index, _definition.clock())) {
      return;
    }
    tray_guarded(
        _definition.localized, MENU_ITEM_FAILED, [&] { _definition.menu[index].action(*this); },
        _definition.menu[index].label);
  }

  NOTIFYICONDATAW icon_data(HWND window) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = TRAY_ICON_ID;
    return data;
  }

  void add_icon(HWND window) {
    NOTIFYICONDATAW data = icon_data(window);
    // Under version 4 the shell shows the standard tooltip only with NIF_SHOWTIP.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
    data.hIcon = current_icon();
    copy_field(_tip, data.szTip);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
      // No taskbar yet (an early start at log-on): its "TaskbarCreated" brings the icon.
      write_lines(std::cerr,
                  _definition.localized(USER_TEXT(
                      "Tray", "Tessaloon: области уведомлений ещё нет; значок появится с ней")) +
                      "\n");
      return;
    }
    _icon_shown = true;
    data.uVersion = NOTIFYICON_VERSION_4;
    // The version can be set only on an icon already added. If it is refused, on_icon_event()
    // reads the older message layout.
    _version4 = Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
    show_pending_balloon(window);
  }

  void remove_icon(HWND window) {
    if (_icon_shown) {
      NOTIFYICONDATAW data = icon_data(window);
      Shell_NotifyIconW(NIM_DELETE, &data);
      _icon_shown = false;
    }
  }

  // Never changed after construction, so it is read without the mutex.
  const TrayIconSpec _definition;
  struct Balloon {
    std::wstring title;
    std::wstring message;
    std::optional<std::uint64_t> answers;
  };

  // Used on the thread inside run() only.
  HICON _icon = nullptr;
  std::wstring _tip;
  ClickSpacing _clicks;
  bool _greyed = false;
  ULONGLONG _status_read_at = 0;
  HICON _greyed_icon = nullptr;
  bool _greyed_icon_made = false;
  HICON _balloon_icon = nullptr;
  UINT _taskbar_created = 0;
  bool _icon_shown = false;
  bool _version4 = false;
  // Set once the shell accepts a balloon and cleared by balloon_gone(); while it is set, the queue
  // waits.
  bool _balloon_on_screen = false;
  std::optional<std::uint64_t> _balloon_answers;  // the reminder the balloon on screen answers
  // Shared with stop() on other threads.
  mutable std::mutex _mutex;
  // Null before run() creates the window and again once the stop is served; requests made then
  // post no message.
  HWND _window = nullptr;
  bool _stop_requested = false;
  std::deque<Balloon> _pending_balloons;
};

}  // namespace

HWND tray_window(const TrayIcon& icon) {
  const auto* win_icon = dynamic_cast<const WinTrayIcon*>(&icon);
  return win_icon != nullptr ? win_icon->window() : nullptr;
}

NOTIFYICONDATAW balloon_data(HWND window, const std::wstring& title, const std::wstring& message,
                             HICON icon) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  // Only the balloon fields are marked valid, so the icon, tooltip and callback message stay as
  // they are.
  data.uFlags = NIF_INFO;
  copy_field(title, data.szInfoTitle);
  copy_field(message, data.szInfo);
  // Without a picture of its own the balloon takes the tray icon's.
  data.dwInfoFlags = NIIF_USER | (icon != nullptr ? NIIF_LARGE_ICON : 0);
  data.hBalloonIcon = icon;
  return data;
}

HMENU create_tray_menu(const std::vector<TrayMenuEntry>& entries, const Translate& localized) {
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) {
    throw_system_error("cannot create the tray menu", GetLastError());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TrayMenuEntry& entry = entries[i];
    // Asked for separators too, so one can be hidden along with its group.
    if (!read_visibility(entry, localized)) {
      continue;
    }
    if (entry.kind == TrayMenuEntry::Kind::separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (entry.kind == TrayMenuEntry::Kind::checkable && read_check_state(entry, localized)) {
      flags |= MF_CHECKED;
    }
    // The id comes from the position in entries, not in the menu: with entry 1 hidden, entries 0
    // and 2 still get ids 1 and 3, as run_action() expects.
    AppendMenuW(menu, flags, TRAY_FIRST_COMMAND_ID + i, menu_label(entry.label).c_str());
  }
  return menu;
}

std::wstring tooltip_text(const std::string& title, const std::vector<std::string>& lines) {
  std::wstring tip = to_wide(title);
  for (const std::string& line : lines) {
    std::wstring longer = tip + L"\n" + to_wide(line);
    // With a title of 100 characters, a line of 20 fits (121 with its break), but a further one of
    // 10 would make 132 and ends the loop. Later lines are left out even if shorter. A title that
    // is too long by itself is returned whole and cut by copy_field().
    if (longer.size() > TIP_CAPACITY) {
      break;
    }
    tip = std::move(longer);
  }
  return tip;
}

const TrayImage* closest_image(const std::vector<TrayImage>& images, int wanted_width) {
  // Points into images, so the result is valid only as long as that vector is unchanged.
  const TrayImage* best = nullptr;
  for (const TrayImage& image : images) {
    // Incomplete images are skipped because create_icon() copies the pixels relying on their
    // count. The sides are widened before multiplying, so the product cannot overflow an int.
    const bool complete = image.width > 0 && image.height > 0 &&
                          image.argb.size() == static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height);
    if (!complete) {
      continue;
    }
    // For a wanted width of 24, images of 16 and 32 are both 8 away and the 32 wins; for 20, the
    // 16 wins at 4 against 12.
    const int distance = std::abs(image.width - wanted_width);
    const int best_distance = best != nullptr ? std::abs(best->width - wanted_width) : 0;
    if (best == nullptr || distance < best_distance ||
        (distance == best_distance && image.width > best->width)) {
      best = &image;
    }
  }
  return best;
}

// The image must be complete in the sense of closest_image(): positive sides and exactly width
// times height pixels.
HICON create_icon(const TrayImage& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = image.width;
  header.bV5Height = -image.height;  // rows from the top, as in the image
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP color = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                         DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) {
    throw_system_error("cannot create the tray icon's picture", GetLastError());
  }
  // Rows of 32-bit pixels need no padding, so the whole picture is copied in one block.
  std::memcpy(bits, image.argb.data(), image.argb.size() * sizeof(std::uint32_t));

  // The alpha channel decides; the mask only has to be there, all opaque.
  const std::size_t mask_row_bytes = (static_cast<std::size_t>(image.width) + 15) / 16 * 2;
  // CreateBitmap takes rows padded to 16 bits: a width of 16 needs 2 bytes a row, a width of 20
  // needs 4.
  const std::vector<BYTE> mask_bits(mask_row_bytes * static_cast<std::size_t>(image.height), 0);
  const HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, mask_bits.data());

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  const HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // Kept before the clean-up, as DeleteObject may replace the thread's last error.
  const DWORD error = GetLastError();
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(color);
  if (mask != nullptr) {
    DeleteObject(mask);
  }
  if (icon == nullptr) {
    throw_system_error("cannot create the tray icon", error);
  }
  return icon;
}

// Touches nothing on the screen: the window and the icon come only with run().
std::shared_ptr<TrayIcon> make_tray_icon(TrayIconSpec definition) {
  return std::make_shared<WinTrayIcon>(std::move(definition));
}

}  // namespace tessaloon::platform

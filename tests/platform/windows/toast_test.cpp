/*
 * Checks how the program makes itself known to Windows for toast notifications, and what happens
 * where toasts do not exist. The identity tests call the registration functions and read the
 * results back from the current user's registry, under one key for the application id and one for
 * the activator class. The fixture deletes both keys before and after a test, so a value found was
 * written by that test. The remaining tests run under Wine, where showing a toast must fail with a
 * telling error and reminders must go to standard output.
 */
#include <gtest/gtest.h>
#include <shobjidl.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "delivery/delivery.h"
#include "identity.h"
#include "platform/system.h"
#include "platform/toast.h"
#include "platform/windows/toast.h"
#include "reminders/reminder.h"
#include "support/windows_fixtures.h"

namespace tessaloon::platform {
namespace {

using test::read_registry_value;

// Ends in the application id that the tests register; the two must change together, or the fixture
// would clean one key while the tests write another.
const std::wstring IDENTITY_KEY = L"Software\\Classes\\AppUserModelId\\Tessaloon.Test";
const std::wstring ACTIVATOR_KEY =
    std::wstring(L"Software\\Classes\\CLSID\\") + TOAST_ACTIVATOR_CLSID;

class AppIdentityTest : public testing::Test {
 protected:
  // The activator's class is the program's own, so a run leaves none that names this test.
  void SetUp() override {
    // Deletes the key with its subkeys. The result is ignored because a missing key is the usual
    // case.
    RegDeleteTreeW(HKEY_CURRENT_USER, IDENTITY_KEY.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, ACTIVATOR_KEY.c_str());
  }
  // The call is virtual: for WithoutToastManager it runs that class's SetUp, which under Wine
  // comes back to the deletion here.
  void TearDown() override { SetUp(); }
};

TEST_F(AppIdentityTest, RegistersNameIconAndProcessIdentity) {
  // Cyrillic in the path shows that the registry value is written as wide text. The path is
  // compared as a string, so no such file has to exist.
  const std::filesystem::path icon = L"C:\\Программы\\Tessaloon\\assets\\icon.ico";
  register_app_identity("Tessaloon.Test", icon);

  const auto name = read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"DisplayName");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->text, L"Tessaloon.Test");
  const auto icon_uri = read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"IconUri");
  ASSERT_TRUE(icon_uri.has_value());
  EXPECT_EQ(icon_uri->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(icon_uri->text, icon.wstring());

  wchar_t* process_id = nullptr;
  const HRESULT asked = GetCurrentProcessExplicitAppUserModelID(&process_id);
  // The check is passed over just when both hold: the call is not implemented and this is Wine. On
  // Windows the same result fails the test.
  if (asked != E_NOTIMPL || !test::running_under_wine()) {  // Wine only stores it
    ASSERT_EQ(asked, S_OK);
    EXPECT_STREQ(process_id, L"Tessaloon.Test");
  }
  // The string belongs to the caller, who frees it with COM's allocator; a null pointer is allowed
  // here.
  CoTaskMemFree(process_id);
}

// Windows starts this executable for an answer that no running copy serves.
TEST_F(AppIdentityTest, RegistersTheToastActivatorThatStartsThisExecutable) {
  register_app_identity("Tessaloon.Test", {});

  const auto activator = read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"CustomActivator");
  ASSERT_TRUE(activator.has_value());
  EXPECT_EQ(activator->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(activator->text, TOAST_ACTIVATOR_CLSID);
  const auto server =
      read_registry_value(HKEY_CURRENT_USER, ACTIVATOR_KEY + L"\\LocalServer32", L"");
  ASSERT_TRUE(server.has_value());
  EXPECT_EQ(server->type, static_cast<DWORD>(REG_SZ));
  // COM starts the command found in LocalServer32. The quotes keep a path with spaces apart from
  // the argument behind it.
  EXPECT_EQ(server->text, L"\"" + executable_path().wstring() + L"\" -ToastActivated");
}

TEST_F(AppIdentityTest, StartUpRegistersTheIdentityWithoutWaitingForAToast) {
  testing::internal::CaptureStdout();
  register_notification_identity({"Tessaloon.Test", TESSALOON_ICON_FILE});
  // A failed registration that printed a message, or a reminder printed in place of a toast, would
  // show up here.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const auto name = read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"DisplayName");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->text, L"Tessaloon.Test");
  const auto icon_uri = read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"IconUri");
  ASSERT_TRUE(icon_uri.has_value());
  EXPECT_EQ(icon_uri->text, std::filesystem::path(TESSALOON_ICON_FILE).wstring());
  EXPECT_TRUE(
      read_registry_value(HKEY_CURRENT_USER, ACTIVATOR_KEY + L"\\LocalServer32", L"").has_value());
}

TEST_F(AppIdentityTest, WithoutIconTheIconIsRemoved) {
  // Puts an icon value in place first; without it the final check would pass even if the second
  // call removed nothing.
  register_app_identity("Tessaloon.Test", L"C:\\icon.ico");
  register_app_identity("Tessaloon.Test", {});
  EXPECT_TRUE(read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"DisplayName").has_value());
  EXPECT_FALSE(read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"IconUri").has_value());
}

// Wine has no toast notification manager: the facility is absent there.
class WithoutToastManager : public AppIdentityTest {
 protected:
  void SetUp() override {
    if (!test::running_under_wine()) {
      // Skipping returns from SetUp at once, and the test body is not run.
      GTEST_SKIP() << "Windows with a toast notification manager";
    }
    AppIdentityTest::SetUp();
  }
};

TEST_F(WithoutToastManager, FacilityIsAbsent) {
  EXPECT_FALSE(toast_facility_present());
}

TEST_F(WithoutToastManager, ShowingFailsWithTheHresultAndRegistersNothing) {
  const ToastRequest request{"Tessaloon.Test", "Пора размяться!", "m", {}, "short"};
  try {
    show_toast(request);
    // Reached just when show_toast returns normally; an exception of another type passes the
    // handler and fails the test as well.
    FAIL() << "a toast was shown";
  } catch (const std::runtime_error& failure) {
    const std::string what = failure.what();
    EXPECT_NE(what.find("Windows.UI.Notifications.ToastNotificationManager"), std::string::npos)
        << what;
    EXPECT_NE(what.find("HRESULT 0x80040154"), std::string::npos) << what;  // class not registered
  }
  // The fixture removed the key beforehand, so a name found here would come from the failed
  // attempt.
  EXPECT_FALSE(read_registry_value(HKEY_CURRENT_USER, IDENTITY_KEY, L"DisplayName").has_value());
}

TEST_F(WithoutToastManager, RemindersGoToStandardOutput) {
  testing::internal::CaptureStdout();
  Reminder reminder;
  reminder.title = "Пора размяться!";
  reminder.message = "🙆 Наклоны головы: медленно";
  standard_delivery({"Tessaloon", ""})->deliver(reminder);
  // The whole output is compared, so an error line before the reminder would fail: with the
  // facility absent, plain output is the regular route and not a fallback after an error.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Пора размяться!] 🙆 Наклоны головы: медленно\n");
}

}  // namespace
}  // namespace tessaloon::platform

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "identity.h"
#include "platform/toast.h"
#include "platform/windows/toast_activation_abi.h"
#include "platform/windows/toast_activator.h"

namespace tessaloon::platform {
namespace {

using namespace std::chrono_literals;
using abi::INotificationActivationCallback;

template <class Interface>
using Held = std::unique_ptr<Interface, decltype([](Interface* object) { object->Release(); })>;

// The activator as Windows reaches it: the class object registered for the program's class id,
// then a callback that it makes. The first failure's HRESULT.
HRESULT make_callback(Held<INotificationActivationCallback>& callback) {
  IClassFactory* factory = nullptr;
  HRESULT result = CoGetClassObject(toast_activator_clsid(), CLSCTX_LOCAL_SERVER, nullptr,
                                    IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(result)) {
    return result;
  }
  const Held<IClassFactory> held_factory(factory);
  INotificationActivationCallback* made = nullptr;
  result = factory->CreateInstance(nullptr, abi::IID_INotificationActivationCallback,
                                   reinterpret_cast<void**>(&made));
  callback.reset(made);
  return result;
}

HRESULT activate(const wchar_t* arguments) {
  Held<INotificationActivationCallback> callback;
  const HRESULT made = make_callback(callback);
  return FAILED(made) ? made : callback->Activate(L"Tessaloon", arguments, nullptr, 0);
}

// Without its key COM cannot start an executable for the class while none is registered.
void forget_activator_class() {
  const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + TOAST_ACTIVATOR_CLSID;
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

class ToastActivatorTest : public testing::Test {
 protected:
  void SetUp() override {
    forget_activator_class();
    // The test's own apartment, so that the class is not found afterwards for COM having ended.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  AnswerSink sink() {
    return [this](const ReminderAnswer& answer) { heard.push_back(answer); };
  }

  std::vector<ReminderAnswer> heard;
};

TEST_F(ToastActivatorTest, EachAnswerReachesTheSinkAndOtherArgumentsArePassedOver) {
  const struct {
    const wchar_t* arguments;
    std::optional<ReminderAnswer> answer;
  } cases[] = {
      {L"reminder=7&action=snooze", ReminderAnswer{7, ReminderOutcome::snoozed}},
      {L"reminder=7&action=default", ReminderAnswer{7, ReminderOutcome::done}},
      {L"reminder=18446744073709551615&action=done",
       ReminderAnswer{18446744073709551615u, ReminderOutcome::done}},
      {L"reminder=7", ReminderAnswer{7, ReminderOutcome::done}},
      {L"reminder=7&action=later", std::nullopt},
      {L"reminder=７&action=snooze", std::nullopt},
      {L"nonsense", std::nullopt},
      {L"", std::nullopt},
      {nullptr, std::nullopt},
  };
  const auto activations = serve_toast_activations(sink());
  for (const auto& tried : cases) {
    SCOPED_TRACE(tried.arguments != nullptr ? std::wstring(tried.arguments) : L"(null)");
    heard.clear();
    EXPECT_EQ(activate(tried.arguments), S_OK);
    EXPECT_EQ(heard, tried.answer ? std::vector{*tried.answer} : std::vector<ReminderAnswer>{});
  }
}

TEST_F(ToastActivatorTest, OnceServingEndsTheClassIsGoneAndACallbackStillHeldIsSilent) {
  auto activations = serve_toast_activations(sink());
  Held<INotificationActivationCallback> callback;
  ASSERT_EQ(make_callback(callback), S_OK);
  activations.reset();

  Held<INotificationActivationCallback> later;
  EXPECT_EQ(make_callback(later), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(callback->Activate(L"Tessaloon", L"reminder=7&action=snooze", nullptr, 0), S_OK);
  EXPECT_TRUE(heard.empty());

  activations = serve_toast_activations(sink());  // served again, it is heard again
  EXPECT_EQ(activate(L"reminder=8&action=snooze"), S_OK);
  EXPECT_EQ(heard, (std::vector<ReminderAnswer>{{8, ReminderOutcome::snoozed}}));
}

// What the waiting thread's timer delivers, one on each tick, as Windows would post a toast's
// answer into its apartment.
std::vector<const wchar_t*> timed_arguments;

void CALLBACK activate_next(HWND, UINT, UINT_PTR timer, DWORD) {
  if (timed_arguments.empty()) {
    KillTimer(nullptr, timer);
    return;
  }
  EXPECT_EQ(activate(timed_arguments.front()), S_OK);
  timed_arguments.erase(timed_arguments.begin());
}

TEST_F(ToastActivatorTest, AwaitingRunsTheThreadsMessagesUntilTheFirstAnswer) {
  timed_arguments = {L"nonsense", L"reminder=7&action=snooze", L"reminder=9&action=done"};
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, activate_next);
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(await_toast_activation(60s), (ReminderAnswer{7, ReminderOutcome::snoozed}));
  KillTimer(nullptr, timer);

  Held<INotificationActivationCallback> later;
  EXPECT_EQ(make_callback(later), REGDB_E_CLASSNOTREG);
}

TEST_F(ToastActivatorTest, AwaitingGivesNoneOnceTheTimeHasPassed) {
  EXPECT_EQ(await_toast_activation(50ms), std::nullopt);
  Held<INotificationActivationCallback> later;
  EXPECT_EQ(make_callback(later), REGDB_E_CLASSNOTREG);
}

TEST_F(ToastActivatorTest, AwaitingEndsAtAQuitAndLeavesItForTheThreadsLoop) {
  PostQuitMessage(3);
  EXPECT_EQ(await_toast_activation(60s), std::nullopt);
  MSG quit;
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 3u);
}

// A thread of the multithreaded apartment hears the answer on one of COM's threads, here the
// test's own.
TEST(ToastActivatorInTheMultithreadedApartment, AwaitingHearsAnAnswerGivenOnAnotherThread) {
  forget_activator_class();
  std::atomic<bool> waiting = true;
  std::optional<ReminderAnswer> answer;
  std::thread waiter([&] {
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    answer = await_toast_activation(60s);
    waiting = false;
    if (SUCCEEDED(joined)) {
      CoUninitialize();
    }
  });
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Until the waiting thread has registered the class, it is not found.
  while (waiting && activate(L"reminder=5&action=snooze") != S_OK) {
    std::this_thread::sleep_for(1ms);
  }
  waiter.join();
  CoUninitialize();
  EXPECT_EQ(answer, (ReminderAnswer{5, ReminderOutcome::snoozed}));
}

}  // namespace
}  // namespace tessaloon::platform

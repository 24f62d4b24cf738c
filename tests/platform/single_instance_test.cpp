#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

#include "platform/single_instance.h"
#include "support/config_files.h"

namespace tessaloon::platform {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// Stands in for the event loop of the thread that serves: what the claim asked it to watch.
struct Watched {
  int descriptor = -1;
  std::function<void()> on_ready;

  WatchReadable watch() {
    return [this](int given, std::function<void()> callback) {
      descriptor = given;
      on_ready = std::move(callback);
    };
  }
};

// What a later copy's ask gives while this thread serves the requests: on Windows the first
// copy's window hears them through this thread's message loop, elsewhere the watched descriptor.
bool ask_while_serving(const std::filesystem::path& folder,
                       [[maybe_unused]] const Watched& watched) {
  auto answer = std::async(std::launch::async, [&] { return ask_running_copy(folder, 10s); });
  while (answer.wait_for(0ms) != std::future_status::ready) {
#ifdef _WIN32
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
#else
    pollfd ready{watched.descriptor, POLLIN, 0};
    if (::poll(&ready, 1, 10) > 0) {
      watched.on_ready();
    }
#endif
  }
  return answer.get();
}

TEST(SingleInstance, OneClaimPerFolderHoweverItIsSpelled) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "Tessaloon");
  std::filesystem::create_directories(dir / "other");

  auto first = claim_settings_folder(dir / "Tessaloon");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(claim_settings_folder(dir / "other" / ".." / "Tessaloon"), nullptr);
  EXPECT_NE(claim_settings_folder(dir / "other"), nullptr) << "another folder is another claim";

  first.reset();
  EXPECT_NE(claim_settings_folder(dir / "Tessaloon"), nullptr) << "the claim went with its copy";
}

TEST(SingleInstance, ALaterCopysRequestRunsAndIsAnswered) {
  const TempDir dir;
  const auto claim = claim_settings_folder(dir.path());
  ASSERT_NE(claim, nullptr);
  std::atomic<int> requests{0};
  Watched watched;
  claim->serve_requests([&] { ++requests; }, watched.watch());

  EXPECT_TRUE(ask_while_serving(dir.path(), watched));
  EXPECT_TRUE(ask_while_serving(dir.path(), watched));
  EXPECT_EQ(requests.load(), 2);
}

TEST(SingleInstance, NoAnswerWhereNoCopyServes) {
  const TempDir dir;
  EXPECT_FALSE(ask_running_copy(dir.path(), 200ms));
  const auto silent = claim_settings_folder(dir.path());
  ASSERT_NE(silent, nullptr);
  EXPECT_FALSE(ask_running_copy(dir.path(), 200ms))
      << "a claim that serves nothing answers nothing";
}

}  // namespace
}  // namespace tessaloon::platform

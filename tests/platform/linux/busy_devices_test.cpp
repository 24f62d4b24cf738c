/*
 * Checks how a running call is recognised from /proc, using a made-up tree in a temporary folder.
 * camera_held_open() looks through the descriptors of processes for video devices, and
 * capture_running() reads the state of the sound cards' capture streams. Both give true, false, or
 * nullopt when the place they read is absent. The last test checks where the call's signals stand
 * in the program's own list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/busy.h"
#include "platform/linux/busy.h"
#include "support/files.h"

namespace tessaloon::platform {
namespace {

namespace fs = std::filesystem;

constexpr unsigned OWN_PID = 100;
constexpr unsigned USER = 1000;
constexpr unsigned SOMEONE_ELSE = 1001;

// A /proc of the test's own making: the machines the tests run on have no camera or microphone.
class FakeProc {
 public:
  const fs::path& root() const { return _dir.path(); }

  // A process of uid with descriptors pointing at targets.
  void process(unsigned pid, unsigned uid, const std::vector<std::string>& targets) {
    const fs::path folder = root() / std::to_string(pid);
    fs::create_directories(folder / "fd");
    // The owner is given by the Uid line of the status file, so the fake needs no real process or
    // change of user.
    test::write_bytes(folder / "status", "Name:\tcaller\nUid:\t" + std::to_string(uid) + "\t" +
                                             std::to_string(uid) + "\n");
    // The links are named by descriptor number as in /proc. Their targets are just text and need
    // not exist, so /dev/video0 works on a machine without a camera.
    for (std::size_t fd = 0; fd < targets.size(); ++fd)
      fs::create_symlink(targets[fd], folder / "fd" / std::to_string(fd));
  }

  // As /proc refuses another's descriptors: a plain file in place of the folder fails the same
  // way for any user, root too.
  void unreadable_process(unsigned pid, unsigned uid) {
    // Called without targets so that the fd folder is empty: fs::remove() does not delete a folder
    // that has something in it.
    process(pid, uid, {});
    fs::remove(root() / std::to_string(pid) / "fd");
    test::write_bytes(root() / std::to_string(pid) / "fd", "");
  }

  // Card 1 and device 0 give asound/card1/pcm0c/sub0/status; the c at the end marks capture, where
  // p marks playback.
  void capture_stream(int card, int device, const std::string& status) {
    const fs::path stream = root() / "asound" / ("card" + std::to_string(card)) /
                            ("pcm" + std::to_string(device) + "c") / "sub0";
    fs::create_directories(stream);
    test::write_bytes(stream / "status", status);
  }

 private:
  test::TempDir _dir;
};

TEST(CameraHeldOpen, OnlyAnotherProcessOfThisUserHoldingAVideoDeviceCounts) {
  // Near misses: an ordinary device, a socket and a sound device, none of which is a camera.
  const std::vector<std::string> other_files = {"/dev/null", "socket:[4242]", "/dev/snd/pcmC0D0p"};
  struct Case {
    const char* what;
    unsigned pid;
    unsigned uid;
    std::vector<std::string> targets;
    bool busy;
  };
  const std::vector<Case> cases = {
      {"another process of ours holds the camera", 200, USER, {"/dev/null", "/dev/video0"}, true},
      {"a second camera", 200, USER, {"/dev/video2"}, true},
      {"a process of ours without a camera", 200, USER, other_files, false},
      {"another user's process", 200, SOMEONE_ELSE, {"/dev/video0"}, false},
      {"our own process", OWN_PID, USER, {"/dev/video0"}, false},
  };
  for (const Case& c : cases) {
    FakeProc proc;
    proc.unreadable_process(150, USER);  // met first or not, it is skipped
    proc.process(c.pid, c.uid, c.targets);
    // The real /proc also has entries that are not process numbers, and the scan has to get past
    // them.
    fs::create_directories(proc.root() / "self" / "fd");
    EXPECT_EQ(camera_held_open(proc.root(), OWN_PID, USER), c.busy) << c.what;
  }
}

// nullopt keeps "cannot tell" apart from false, which would claim that no camera is in use.
TEST(CameraHeldOpen, ProcThatCannotBeReadTellsNothing) {
  EXPECT_EQ(camera_held_open("/nonexistent/proc", OWN_PID, USER), std::nullopt);
}

TEST(CaptureRunning, ARunningCaptureStreamOfAnyCardCounts) {
  struct Case {
    const char* what;
    std::vector<std::string> statuses;  // of card0's capture device 0, card1's and so on
    bool busy;
  };
  const std::vector<Case> cases = {
      {"running", {"state: RUNNING\nowner_pid   : 4242\n"}, true},
      {"set up, not yet started", {"state: SETUP\nowner_pid   : 4242\n"}, false},
      {"closed", {"closed\n"}, false},
      {"the second card's", {"closed\n", "state: RUNNING\n"}, true},
  };
  for (const Case& c : cases) {
    FakeProc proc;
    // The position in the list is the card number, so the last case puts its running stream on
    // card 1 behind a closed card 0.
    for (std::size_t card = 0; card < c.statuses.size(); ++card)
      proc.capture_stream(static_cast<int>(card), 0, c.statuses[card]);
    EXPECT_EQ(capture_running(proc.root()), c.busy) << c.what;
  }
}

TEST(CaptureRunning, PlaybackIsNoCaptureAndNoAlsaTellsNothing) {
  FakeProc proc;
  // Has to come before the playback folder is made, since that also creates asound and turns the
  // answer from nullopt into false.
  EXPECT_EQ(capture_running(proc.root()), std::nullopt) << "no /proc/asound";
  const fs::path playback = proc.root() / "asound" / "card0" / "pcm0p" / "sub0";
  fs::create_directories(playback);
  test::write_bytes(playback / "status", "state: RUNNING\n");
  EXPECT_EQ(capture_running(proc.root()), false);
}

TEST(BusySignals, CallComesAfterDoNotDisturbAndBeforeFullScreen) {
  std::vector<std::string> order;
  for (const BusySignal& signal : busy_signals()) {
    // Neighbouring signals with the same reason collapse into one entry. If a reason came back
    // after another one, it would be listed twice and the comparison would fail.
    if (order.empty() || order.back() != signal.reason.waiting_line.source)
      order.push_back(signal.reason.waiting_line.source);
  }
  EXPECT_EQ(order, (std::vector<std::string>{DO_NOT_DISTURB.waiting_line.source,
                                             IN_A_CALL.waiting_line.source,
                                             FULL_SCREEN.waiting_line.source}));
}

}  // namespace
}  // namespace tessaloon::platform

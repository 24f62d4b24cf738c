// How long one reading of the camera's busy source takes on a /proc of PROCESSES processes of
// this user with DESCRIPTORS descriptors each, none a camera, so that every one is read. Prints
// the median and the worst of RUNS readings; the goal is under 20 ms. The fake /proc lies in the
// temporary folder (tmpfs where it is one); the real /proc answers from memory as well.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/linux/busy.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int PROCESSES = 300;
constexpr int DESCRIPTORS = 50;
constexpr int RUNS = 21;

fs::path fake_proc(unsigned uid) {
  const fs::path root =
      fs::temp_directory_path() / ("tessaloon-camera-scan-" + std::to_string(getpid()));
  for (int pid = 1000; pid < 1000 + PROCESSES; ++pid) {
    const fs::path process = root / std::to_string(pid);
    fs::create_directories(process / "fd");
    std::ofstream(process / "status") << "Name:\tbusy\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t"
                                      << uid << '\t' << uid << '\t' << uid << '\t' << uid << '\n';
    for (int fd = 0; fd < DESCRIPTORS; ++fd) {
      const std::string target = fd % 2 ? "/dev/pts/0" : "socket:[" + std::to_string(fd) + "]";
      fs::create_symlink(target, process / "fd" / std::to_string(fd));
    }
  }
  return root;
}

}  // namespace

int main() {
  const auto uid = static_cast<unsigned>(getuid());
  const fs::path root = fake_proc(uid);
  std::vector<double> milliseconds;
  for (int run = 0; run < RUNS; ++run) {
    const Clock::time_point start = Clock::now();
    if (tessaloon::platform::camera_held_open(root, 1, uid) != false)
      std::cerr << "the fake /proc read as busy or unreadable\n";
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  fs::remove_all(root);
  std::sort(milliseconds.begin(), milliseconds.end());
  std::cout << PROCESSES << " processes of " << DESCRIPTORS << " descriptors: median "
            << milliseconds[RUNS / 2] << " ms, worst " << milliseconds.back()
            << " ms (goal < 20)\n";
}

#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

// Hostile conditions in a child process of their own (POSIX).
namespace tessaloon::test {

// Runs body in a forked child and gives the text that it returned there.
inline std::string run_in_child(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // A body that waits for ever ends the child instead of the test run.
    ::alarm(20);
    const std::string text = body();
    const bool sent =
        ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "the child waited for ever" : "");
  return text;
}

// Runs body in a child with a tmpfs of 64 KiB at folder, in a mount namespace of its own, so the
// mount goes with the child; gives "skip: <reason>" where mounting is not permitted.
inline std::string with_small_tmpfs(const std::filesystem::path& folder,
                                    const std::function<std::string()>& body) {
  return run_in_child([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return std::string("skip: mounting a tmpfs is not permitted here: ") + std::strerror(errno);
    }
    return body();
  });
}

// Takes every free block of the file system that folder lies on.
inline void fill_disk(const std::filesystem::path& folder) {
  const int filler = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);
}

}  // namespace tessaloon::test

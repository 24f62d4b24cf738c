#pragma once

#include <sys/types.h>

#include <string>

namespace tessaloon::test {

// An Xvfb of this test alone: started on construction, DISPLAY names it until it is killed on
// destruction. Its idle time counts from its start.
class PrivateX {
 public:
  PrivateX();
  ~PrivateX();
  PrivateX(const PrivateX&) = delete;
  PrivateX& operator=(const PrivateX&) = delete;

  // Runs a command with DISPLAY set (xdotool); throws when it fails.
  void run(const std::string& command) const;

  pid_t server() const { return _server; }

 private:
  pid_t _server = -1;
};

}  // namespace tessaloon::test

#include <windows.h>

#include <exception>
#include <string>

#include "forwarder/forwarder.h"
#include "platform/system.h"

// Runs tessaloon.exe beside this file with the same arguments and ends with its status; with no
// argument, starts it and ends at once.
int wmain() {
  using namespace tessaloon;
  try {
    const std::filesystem::path program = platform::executable_path().replace_extension(L".exe");
    const std::wstring_view arguments = forwarder::arguments_of(GetCommandLineW());
    if (forwarder::names_no_option(arguments)) {
      forwarder::start_detached(program, arguments);
      return 0;
    }
    return static_cast<int>(forwarder::run_relayed(program, arguments));
  } catch (const std::exception& failure) {
    forwarder::StreamWriter(GetStdHandle(STD_ERROR_HANDLE))
        .write(failure.what() + std::string("\n"));
    return 1;
  }
}

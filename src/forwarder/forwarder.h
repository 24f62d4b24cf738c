#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// tessaloon.com: the console's way to tessaloon.exe, a GUI program that a console neither waits
// for nor shows the output of. cmd finds the .com first when "tessaloon" is typed.
namespace tessaloon::forwarder {

// The command line after the program's own name, as written: the name ends at its closing quote,
// or at the first blank when it is not quoted (how CommandLineToArgvW reads it).
std::wstring_view arguments_of(std::wstring_view command_line);

// Whether a command line's arguments are none at all: the program is then only started.
bool names_no_option(std::wstring_view arguments);

// The length of the longest start of bytes that does not end inside a UTF-8 sequence.
std::size_t complete_utf8_length(std::string_view bytes);

// Writes UTF-8 text to a standard stream: as UTF-16 through WriteConsoleW when it is a console,
// whose code page would garble UTF-8, else the bytes as they are. Gives up quietly where the
// stream refuses.
class StreamWriter {
 public:
  explicit StreamWriter(HANDLE stream);
  // A sequence cut at the end waits for its rest, written with the next text.
  void write(std::string_view utf8);
  // What is left of a cut sequence, written as U+FFFD.
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

 private:
  void write_console(std::string_view utf8);

  HANDLE _stream;
  bool _console;
  std::string _cut;
};

// Copies all that comes from a pipe to a stream until the pipe's writers have all closed it.
void relay(HANDLE from, HANDLE to);

// Starts the program with the arguments (as written, after its name), its standard output and
// error pipes of this process, relays them to this process's own and gives the program's status
// once it has ended and both pipes are drained. Throws std::runtime_error "<program>: <the
// system's reason>" when it cannot be started.
DWORD run_relayed(const std::filesystem::path& program, std::wstring_view arguments);

// Starts the program with the arguments on its own, its standard streams on the null device so
// that it never writes into this console, and does not wait. Throws as run_relayed does.
void start_detached(const std::filesystem::path& program, std::wstring_view arguments);

}  // namespace tessaloon::forwarder

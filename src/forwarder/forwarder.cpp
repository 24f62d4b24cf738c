/*
 * Starts another program from a console process, either relaying its output and waiting for its
 * status or leaving it to run detached. Both ways go through start(), which limits what the child
 * inherits to its standard streams. When relaying, two pipes are drained at the same time, one on
 * a thread of its own, and a StreamWriter per stream turns the bytes into what a console or a file
 * can take. The pipes' writing ends must be closed here once the child runs, or the reading would
 * not end.
 */
#include "forwarder/forwarder.h"

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/strings.h"

namespace tessaloon::forwarder {

namespace {

// A handle closed when the object goes.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : _handle(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  void close() {
    // Both values mean "no handle": CreateFileW reports failure with INVALID_HANDLE_VALUE, while
    // an unopened or closed object holds null.
    if (_handle != nullptr && _handle != INVALID_HANDLE_VALUE) {
      CloseHandle(_handle);
    }
    // Forgetting the handle makes a second close() harmless, so the destructor may follow an
    // explicit call.
    _handle = nullptr;
  }
  HANDLE get() const { return _handle; }
  // For calls that store a new handle here. What was held before is overwritten without being
  // closed, so use it on an empty object only.
  HANDLE* out() { return &_handle; }

 private:
  HANDLE _handle;
};

[[noreturn]] void fail_to_start(const std::filesystem::path& program, DWORD code) {
  platform::throw_system_error(platform::to_utf8(program.wstring()), code);
}

SECURITY_ATTRIBUTES inheritable() {
  return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

// A pipe whose writing end the child inherits and whose reading end stays here.
struct Pipe {
  Handle read;
  Handle write;

  void open(const std::filesystem::path& program) {
    SECURITY_ATTRIBUTES attributes = inheritable();
    // CreatePipe makes both ends inheritable, so the reading end is taken out again; the child has
    // no use for it.
    if (!CreatePipe(read.out(), write.out(), &attributes, 0) ||
        !SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0)) {
      fail_to_start(program, GetLastError());
    }
  }
};

// Starts the program with these as its standard streams, inheriting these handles and no other
// handle of this process; gives the process's handle.
HANDLE start(const std::filesystem::path& program, std::wstring_view arguments, HANDLE input,
             HANDLE output, HANDLE error) {
  // Null streams are left out, as run_relayed gives no input, and a repeated handle is listed
  // once, as start_detached passes the same one three times.
  std::vector<HANDLE> inherited;
  for (HANDLE handle : {input, output, error}) {
    if (handle != nullptr &&
        std::find(inherited.begin(), inherited.end(), handle) == inherited.end()) {
      inherited.push_back(handle);
    }
  }
  SIZE_T size = 0;
  // This first call is expected to fail: it only reports how many bytes the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<BYTE> attributes(size);
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = input;
  info.StartupInfo.hStdOutput = output;
  info.StartupInfo.hStdError = error;
  info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size)) {
    fail_to_start(program, GetLastError());
  }
  const bool listed = UpdateProcThreadAttribute(
      info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
      inherited.size() * sizeof(HANDLE), nullptr, nullptr);
  // CreateProcessW may write into the command line, so it gets a buffer of its own. The quotes
  // keep a path with blanks in one piece, and the arguments bring their own leading blank.
  std::wstring command_line = L"\"" + program.wstring() + L"\"" + std::wstring(arguments);
  PROCESS_INFORMATION process{};
  // Inheritance has to be on (TRUE) for the handle list to work; the list then narrows it to the
  // handles named.
  const bool started = listed && CreateProcessW(program.c_str(), command_line.data(), nullptr,
                                                nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                                nullptr, nullptr, &info.StartupInfo, &process);
  // Read before the list is deleted, since that call could change the last error. It holds the
  // reason whether the listing or the start failed.
  const DWORD error_code = GetLastError();
  DeleteProcThreadAttributeList(info.lpAttributeList);
  if (!started) {
    fail_to_start(program, error_code);
  }
  CloseHandle(process.hThread);
  // The caller owns this handle and must close it.
  return process.hProcess;
}

}  // namespace

std::wstring_view arguments_of(std::wstring_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line.front() == L'"') {
    // The search starts behind the opening quote. "C:\a b\x.com" -v leaves the arguments " -v",
    // blank included; without a closing quote the whole line is the name and nothing is left.
    end = command_line.find(L'"', 1);
    end = end == std::wstring_view::npos ? command_line.size() : end + 1;
  } else {
    // npos is the largest size_t, so min() turns "no blank found" into the whole length.
    end = std::min(command_line.find_first_of(L" \t"), command_line.size());
  }
  return command_line.substr(end);
}

bool names_no_option(std::wstring_view arguments) {
  return arguments.find_first_not_of(L" \t") == std::wstring_view::npos;
}

std::size_t complete_utf8_length(std::string_view bytes) {
  // A sequence is at most four bytes: its lead byte lies among the last four.
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, bytes.size()); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) {
      continue;  // a continuation byte
    }
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // A lead byte that promises more bytes than are there marks the cut. E2 82 at the end: 82 is
    // skipped, E2 is found at back = 2 and needs 3, so both bytes are held back; with AC after
    // them 3 > 3 fails and all is complete.
    return length > back ? bytes.size() - back : bytes.size();
  }
  // Reached for empty input, or when no lead byte is among the last bytes looked at. Such bytes
  // cannot become valid by waiting, so they count as complete.
  return bytes.size();
}

StreamWriter::StreamWriter(HANDLE stream) : _stream(stream) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, which tells a console from a file or pipe.
  _console = GetConsoleMode(stream, &mode) != 0;
}

void StreamWriter::write(std::string_view utf8) {
  if (!_console) {
    // A write may take only part of the bytes, so the rest is offered again; zero bytes written
    // ends it, or the loop could spin for ever.
    while (!utf8.empty()) {
      DWORD written = 0;
      if (!WriteFile(_stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) ||
          written == 0) {
        return;
      }
      utf8.remove_prefix(written);
    }
    return;
  }
  // New bytes go behind the cut sequence kept from the last call, so a character split between two
  // reads is converted whole.
  _cut += utf8;
  const std::size_t complete = complete_utf8_length(_cut);
  write_console(std::string_view(_cut).substr(0, complete));
  _cut.erase(0, complete);
}

StreamWriter::~StreamWriter() {
  if (_console) {
    write_console(_cut);
  }
}

void StreamWriter::write_console(std::string_view utf8) {
  const std::wstring wide = platform::to_wide(utf8);
  std::wstring_view wide_left = wide;
  while (!wide_left.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(_stream, wide_left.data(), static_cast<DWORD>(wide_left.size()), &written,
                       nullptr) ||
        written == 0) {
      return;
    }
    wide_left.remove_prefix(written);
  }
}

void relay(HANDLE from, HANDLE to) {
  StreamWriter writer(to);
  std::array<char, 4096> buffer;
  DWORD got = 0;
  // Once the last writing end is closed and the pipe is empty, ReadFile fails, which is the normal
  // end here.
  while (ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
         got > 0) {
    writer.write(std::string_view(buffer.data(), got));
  }
}

DWORD run_relayed(const std::filesystem::path& program, std::wstring_view arguments) {
  Pipe output;
  Pipe error;
  output.open(program);
  error.open(program);
  const Handle running(start(program, arguments, nullptr, output.write.get(), error.write.get()));
  // Only the child holds the writing ends now, so each pipe ends when the child does.
  output.write.close();
  error.write.close();
  // Both pipes need draining at once: if error waited for output to end, a child filling the error
  // pipe would block and never close its output.
  std::thread error_relay(relay, error.read.get(), GetStdHandle(STD_ERROR_HANDLE));
  relay(output.read.get(), GetStdHandle(STD_OUTPUT_HANDLE));
  error_relay.join();
  // A child can close its streams before it ends, and its exit code is final only after the wait.
  WaitForSingleObject(running.get(), INFINITE);
  // Stays 1, a failure, if the exit code cannot be read.
  DWORD status = 1;
  GetExitCodeProcess(running.get(), &status);
  return status;
}

void start_detached(const std::filesystem::path& program, std::wstring_view arguments) {
  // The null device must be inheritable itself, because start() only names handles for the child
  // and does not change them.
  SECURITY_ATTRIBUTES attributes = inheritable();
  const Handle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                       OPEN_EXISTING, 0, nullptr));
  if (null_device.get() == INVALID_HANDLE_VALUE) {
    fail_to_start(program, GetLastError());
  }
  // Closing the process handle does not end the program; it just gives up the means to wait for
  // it.
  CloseHandle(start(program, arguments, null_device.get(), null_device.get(), null_device.get()));
}

}  // namespace tessaloon::forwarder

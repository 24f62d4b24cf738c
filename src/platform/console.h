#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "texts.h"

namespace tessaloon::platform {

// Writes text made of whole lines to out and flushes it, under one lock shared by every caller, so
// lines from different threads never interleave. Once start_console has run, std::cout and
// std::cerr hand their lines to the console writer and never wait. A closed or refusing stream
// loses the text and is made usable again for the next call; nothing is thrown.
void write_lines(std::ostream& out, std::string_view text) noexcept;

// Writes "<what>: <reason>" for the exception being handled as one line on standard error. Only
// inside a catch block.
void report_exception(std::string_view what) noexcept;

// The reason the exception being handled gives ("unknown failure" when it gives none). Only
// inside a catch block.
std::string exception_reason();

// Runs work and gives nothing when it ran through, else the reason of what it threw, for a caller
// that composes its line only when there is one. Throws only when there is no memory left for the
// reason.
template <typename Work>
std::optional<std::string> failure_of(Work&& work);

// The one way a failure is reported: as failure_of, and what work throws becomes the line
// "<what>: <reason>" on out.
template <typename Work>
std::optional<std::string> failure_reported(std::ostream& out, std::string_view what, Work&& work);

// Puts one writer thread behind std::cout, std::clog and std::cerr, the only code that touches
// the standard output and error from then on; its own line is in the language localized gives,
// asked on the writer's thread. Once, on the main thread, before other threads.
void start_console(Translate localized = as_written);

// What the console writer gets at exit before the process ends regardless.
inline constexpr std::chrono::milliseconds CONSOLE_GRACE(100);

// Gives the console writer at most timeout to write what is queued.
void drain_console(std::chrono::milliseconds timeout) noexcept;

// Drains the console as above, then ends the process with status without flushing anything
// else, so that no blocked stream can hold the exit.
[[noreturn]] void end_process(int status, std::chrono::milliseconds timeout) noexcept;

// Any of the standard descriptors that is closed is opened on the null device, so that no file
// the program opens later takes its place. Before anything else opens a file.
void open_missing_standard_descriptors() noexcept;

enum class ConsoleStream { out, err };

// Whether the stream was closed when open_missing_standard_descriptors ran, so that what is
// written to it goes nowhere.
bool standard_stream_was_closed(ConsoleStream stream) noexcept;

// Writes all of text to the real standard output or error, waiting as long as the stream does;
// false when the stream refuses it.
bool write_to_stream(ConsoleStream stream, std::string_view text) noexcept;

// Lines queued per stream and written by a thread of its own, so that posting never waits on a
// stream. A stream that stops holds at most capacity lines; the rest are dropped and counted, and
// once the stream moves again the count goes to standard error as one line.
class ConsoleWriter {
 public:
  // Writes the text to a stream; blocks as long as the stream does, false when it refuses.
  using Sink = std::function<bool(ConsoleStream, std::string_view)>;

  // The count's line is in the language localized gives.
  ConsoleWriter(Sink sink, std::size_t capacity, Translate localized = as_written);
  // Waits for the writer thread, so the sink must return.
  ~ConsoleWriter();
  ConsoleWriter(const ConsoleWriter&) = delete;
  ConsoleWriter& operator=(const ConsoleWriter&) = delete;

  // Queues each line of text (a last line without its line end counts as one).
  void post(ConsoleStream stream, std::string_view text) noexcept;

  // Waits at most timeout for every queued line to be written; true when they were.
  bool drain(std::chrono::milliseconds timeout) noexcept;

 private:
  struct Line {
    ConsoleStream stream;
    std::string text;
  };

  void run();
  void write_line(const Line& line);

  Sink _sink;
  std::size_t _capacity;
  Translate _localized;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<Line> _lines;
  std::array<std::size_t, 2> _queued{};
  std::array<std::size_t, 2> _dropped{};
  bool _writing = false;
  bool _stopping = false;
  std::thread _thread;
};

// What the exception being handled says; "unknown failure" for one that is no std::exception.
// Only inside a catch block.
std::string exception_reason();
void write_failure(std::ostream& out, std::string_view what, std::string_view reason) noexcept;

template <typename Work>
std::optional<std::string> failure_of(Work&& work) {
  try {
    std::forward<Work>(work)();
    return std::nullopt;
  } catch (...) {
    return exception_reason();
  }
}

template <typename Work>
std::optional<std::string> failure_reported(std::ostream& out, std::string_view what, Work&& work) {
  std::optional<std::string> reason = failure_of(std::forward<Work>(work));
  if (reason) {
    write_failure(out, what, *reason);
  }
  return reason;
}

}  // namespace tessaloon::platform

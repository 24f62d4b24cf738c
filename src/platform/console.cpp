#include "platform/console.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <utility>

#include "identity.h"

namespace tessaloon::platform {

namespace {

constexpr std::size_t CONSOLE_CAPACITY = 1000;

// A partial line longer than this is passed on as it is rather than held without bound.
constexpr std::size_t MAX_PENDING = 64 * 1024;

std::size_t index_of(ConsoleStream stream) {
  return stream == ConsoleStream::out ? 0 : 1;
}

// Never destroyed: background threads may still write while the process ends.
std::mutex& console_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// What std::cout and std::cerr write into: whole lines go to the console writer at once.
class ConsoleBuffer : public std::streambuf {
 public:
  ConsoleBuffer(ConsoleWriter& writer, ConsoleStream stream) : _writer(writer), _stream(stream) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::lock_guard lock(_mutex);
    _pending.append(text, static_cast<std::size_t>(count));
    pass_on(_pending.size() > MAX_PENDING ? _pending.size() : _pending.rfind('\n') + 1);
    return count;
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    xsputn(&character, 1);
    return c;
  }

  int sync() override {
    std::lock_guard lock(_mutex);
    pass_on(_pending.size());
    return 0;
  }

 private:
  // Posts the first length characters of what is pending (npos + 1 wraps to nothing).
  void pass_on(std::size_t length) {
    if (length == 0) {
      return;
    }
    _writer.post(_stream, std::string_view(_pending).substr(0, length));
    _pending.erase(0, length);
  }

  ConsoleWriter& _writer;
  ConsoleStream _stream;
  std::mutex _mutex;
  std::string _pending;
};

struct Console {
  explicit Console(Translate localized)
      : writer(write_to_stream, CONSOLE_CAPACITY, std::move(localized)) {}

  ConsoleWriter writer;
  ConsoleBuffer out{writer, ConsoleStream::out};
  ConsoleBuffer err{writer, ConsoleStream::err};
};

std::atomic<Console*> started_console{nullptr};

}  // namespace

void write_lines(std::ostream& out, std::string_view text) noexcept {
  std::lock_guard lock(console_mutex());
  try {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
  } catch (...) {
    // A stream set to throw on failure: the text is lost, as on any refusing stream.
  }
  out.clear();
}

std::string exception_reason() {
  try {
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown failure";
  }
}

void write_failure(std::ostream& out, std::string_view what, std::string_view reason) noexcept {
  try {
    write_lines(out, std::string(what) + ": " + std::string(reason) + "\n");
  } catch (...) {
    // Out of memory for the line itself: nothing more can be said.
  }
}

void report_exception(std::string_view what) noexcept {
  try {
    write_failure(std::cerr, what, exception_reason());
  } catch (...) {
    // Out of memory for the reason.
  }
}

void start_console(Translate localized) {
  if (started_console.load() != nullptr) {
    return;
  }
  // Never destroyed: the writer may still be blocked in a stream when the process ends.
  auto* console = new Console(std::move(localized));
  std::cout.rdbuf(&console->out);
  std::clog.rdbuf(&console->err);
  std::cerr.rdbuf(&console->err);
  started_console.store(console);
}

void drain_console(std::chrono::milliseconds timeout) noexcept {
  if (Console* console = started_console.load()) {
    std::cout.flush();
    console->writer.drain(timeout);
  }
}

void end_process(int status, std::chrono::milliseconds timeout) noexcept {
  drain_console(timeout);
  std::_Exit(status);
}

ConsoleWriter::ConsoleWriter(Sink sink, std::size_t capacity, Translate localized)
    : _sink(std::move(sink)),
      _capacity(capacity),
      _localized(std::move(localized)),
      _thread([this] { run(); }) {}

ConsoleWriter::~ConsoleWriter() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _changed.notify_all();
  _thread.join();
}

void ConsoleWriter::post(ConsoleStream stream, std::string_view text) noexcept {
  const std::size_t index = index_of(stream);
  std::unique_lock lock(_mutex);
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    try {
      if (_queued[index] >= _capacity) {
        throw std::length_error("the stream does not move");
      }
      _lines.push_back({stream, std::string(text.substr(0, end))});
      ++_queued[index];
    } catch (...) {
      ++_dropped[index];
    }
    text.remove_prefix(end);
  }
  lock.unlock();
  _changed.notify_all();
}

bool ConsoleWriter::drain(std::chrono::milliseconds timeout) noexcept {
  std::unique_lock lock(_mutex);
  return _changed.wait_for(lock, timeout, [this] { return _lines.empty() && !_writing; });
}

void ConsoleWriter::run() {
  std::unique_lock lock(_mutex);
  while (true) {
    _changed.wait(lock, [this] { return _stopping || !_lines.empty(); });
    if (_lines.empty()) {
      return;
    }
    const Line line = std::move(_lines.front());
    _lines.pop_front();
    --_queued[index_of(line.stream)];
    _writing = true;
    lock.unlock();
    try {
      write_line(line);
    } catch (...) {
      // Out of memory for the count's line: the count is lost, the writer goes on.
    }
    lock.lock();
    _writing = false;
    _changed.notify_all();
  }
}

void ConsoleWriter::write_line(const Line& line) {
  const bool moved = _sink(line.stream, line.text);
  std::size_t dropped = 0;
  {
    std::lock_guard lock(_mutex);
    if (moved) {
      dropped = std::exchange(_dropped[index_of(line.stream)], 0);
    }
  }
  if (dropped > 0) {
    _sink(ConsoleStream::err,
          fill_in(_localized(USER_TEXT("Console", "%1: строк не выведено, пока поток стоял: %2")),
                  {APP_NAME, std::to_string(dropped)}) +
              "\n");
  }
}

}  // namespace tessaloon::platform

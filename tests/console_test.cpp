/*
 * Checks that a console writer with a limited queue neither holds up its caller nor lets one
 * failing stream stop the other. The first test blocks the write function, posts more than fits
 * and, after the release, compares the lines, their order and the notice of the loss. The second
 * lets the function refuse one stream and expects the other's line to arrive.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace tessaloon::platform {
namespace {

using namespace std::chrono_literals;

// A stream that stops (a full pipe, a terminal stopped with Ctrl-S) until it is let go.
class StoppableStream {
 public:
  bool write(ConsoleStream stream, std::string_view text) {
    std::unique_lock lock(_mutex);
    // Counted before the wait, so that wait_until_stuck can return while this call is still
    // blocked.
    ++_entered;
    _changed.notify_all();
    // The wait gives up the mutex, which lets let_go take it; once _moving is set it stays set,
    // and later calls pass straight through.
    _changed.wait(lock, [this] { return _moving; });
    _written.emplace_back(stream == ConsoleStream::out ? "out" : "err", std::string(text));
    return true;
  }

  void wait_until_stuck() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _entered > 0; });
  }

  void let_go() {
    std::lock_guard lock(_mutex);
    _moving = true;
    _changed.notify_all();
  }

  std::vector<std::pair<std::string, std::string>> written() {
    std::lock_guard lock(_mutex);
    return _written;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  int _entered = 0;
  bool _moving = false;
  std::vector<std::pair<std::string, std::string>> _written;
};

TEST(ConsoleWriter, AStoppedStreamNeverHoldsTheWriterAndWhatDidNotFitIsCounted) {
  StoppableStream stream;
  ConsoleWriter writer(
      [&](ConsoleStream which, std::string_view text) { return stream.write(which, text); }, 3);
  writer.post(ConsoleStream::out, "first\n");
  // From here on "first" has left the queue and sits in the blocked write, so it takes none of the
  // three places.
  stream.wait_until_stuck();

  // Five lines for three places: a, b and c stay, d and e are dropped, which gives the count of 2
  // in the notice. The last line has no line end and still counts.
  writer.post(ConsoleStream::out, "a\nb\nc\nd\ne");
  writer.post(ConsoleStream::err, "error\n");
  EXPECT_FALSE(writer.drain(1ms));
  stream.let_go();
  ASSERT_TRUE(writer.drain(60s));

  // The notice comes before the lines that were waiting, and the error line is kept although three
  // output lines were queued ahead of it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"out", "first\n"}, {"err", "Tessaloon: 2 lines dropped\n"},
      {"out", "a\n"},     {"out", "b\n"},
      {"out", "c\n"},     {"err", "error\n"}};
  EXPECT_EQ(stream.written(), expected);
}

TEST(ConsoleWriter, ARefusingStreamLosesItsLinesAndTheOthersGoOn) {
  std::vector<std::string> written;
  ConsoleWriter writer(
      [&](ConsoleStream which, std::string_view text) {
        // Returning false is how the function tells the writer that the stream refused the text.
        if (which == ConsoleStream::out) {
          return false;
        }
        written.emplace_back(text);
        return true;
      },
      1000);
  writer.post(ConsoleStream::out, "lost\n");
  writer.post(ConsoleStream::err, "kept\n");
  ASSERT_TRUE(writer.drain(60s));
  EXPECT_EQ(written, std::vector<std::string>{"kept\n"});
}

}  // namespace
}  // namespace tessaloon::platform

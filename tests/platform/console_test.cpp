/*
 * Checks that a console writer takes lines without waiting for the stream behind it. post()
 * queues, the write callback runs elsewhere, and drain() waits up to a limit for the queue to
 * empty. The tests use a callback that blocks on a gate and one that refuses a stream.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "support/gate.h"

namespace tessaloon::platform {
namespace {

using namespace std::chrono_literals;

// A stream that stops (a full pipe, a terminal stopped with Ctrl-S) until its gate opens.
class StoppableStream {
 public:
  bool write(ConsoleStream stream, std::string_view text) {
    gate.pass();
    std::lock_guard lock(_mutex);
    _written.emplace_back(stream == ConsoleStream::out ? "out" : "err", std::string(text));
    return true;
  }

  std::vector<std::pair<std::string, std::string>> written() {
    std::lock_guard lock(_mutex);
    return _written;
  }

  test::Gate gate;

 private:
  std::mutex _mutex;
  std::vector<std::pair<std::string, std::string>> _written;
};

TEST(ConsoleWriter, AStoppedStreamNeverHoldsTheWriterAndWhatDidNotFitIsCounted) {
  StoppableStream stream;
  ConsoleWriter writer(
      [&](ConsoleStream which, std::string_view text) { return stream.write(which, text); }, 3);
  writer.post(ConsoleStream::out, "first\n");
  // The first line must be inside the blocked write before more is posted, or it would still take
  // up room in the queue.
  stream.gate.wait_until_someone_waits();

  // With a limit of 3, a, b and c are kept while d and e are dropped, which makes the 2 in the
  // notice. The error line is still taken after that, and the notice goes out ahead of the kept
  // lines.
  writer.post(ConsoleStream::out, "a\nb\nc\nd\ne");
  writer.post(ConsoleStream::err, "error\n");
  EXPECT_FALSE(writer.drain(1ms));
  stream.gate.open();
  ASSERT_TRUE(writer.drain(60s));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"out", "first\n"}, {"err", "Tessaloon: строк не выведено, пока поток стоял: 2\n"},
      {"out", "a\n"},     {"out", "b\n"},
      {"out", "c\n"},     {"err", "error\n"}};
  EXPECT_EQ(stream.written(), expected);
}

TEST(ConsoleWriter, ARefusingStreamLosesItsLinesAndTheOthersGoOn) {
  std::vector<std::string> written;
  ConsoleWriter writer(
      [&](ConsoleStream which, std::string_view text) {
        if (which == ConsoleStream::out) {
          return false;
        }
        written.emplace_back(text);
        return true;
      },
      1000);
  writer.post(ConsoleStream::out, "lost\n");
  writer.post(ConsoleStream::err, "kept\n");
  // A refused line counts as dealt with, so drain() succeeds although "lost" was not written.
  ASSERT_TRUE(writer.drain(60s));
  EXPECT_EQ(written, std::vector<std::string>{"kept\n"});
}

}  // namespace
}  // namespace tessaloon::platform

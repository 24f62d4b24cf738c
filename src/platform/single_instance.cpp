/*
 * Defines the one-line texts that copies of the program exchange and the name they agree on for a
 * folder. request_text and request_of_text mirror each other over shared word tables, and a
 * toast's answer goes through action_arguments and answer_of_arguments behind a prefix.
 * joined_answer and answer_lines do the same for replies of several lines. A change to one half of
 * a pair needs the matching change in the other.
 */
#include "platform/single_instance.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iostream>
#include <stdexcept>

#include "identity.h"
#include "platform/console.h"

namespace tessaloon::platform {

namespace {

constexpr std::string_view ANSWER_PREFIX = "answer ";

// One row of a table that is searched both ways, by word when reading and by value when writing,
// so the two directions cannot drift apart.
template <typename Value>
struct Word {
  std::string_view word;
  Value value;
};

constexpr Word<Window> WINDOW_WORDS[] = {{"settings", Window::settings},
                                         {"library", Window::library},
                                         {"statistics", Window::statistics}};

constexpr Word<PauseLength> PAUSE_WORDS[] = {{"30m", PauseLength::half_hour},
                                             {"1h", PauseLength::hour},
                                             {"day", PauseLength::rest_of_day},
                                             {"on", PauseLength::lasting}};

constexpr std::string_view RESUME_TEXT = "resume";
constexpr std::string_view STATUS_TEXT = "status";
constexpr std::string_view JSON_STATUS_TEXT = "status json";
constexpr char JOINED_LINE_END = '\t';

// Matches the whole word, case included; an unknown word gives nothing.
template <typename Value, std::size_t N>
std::optional<Value> value_of(const Word<Value> (&words)[N], std::string_view word) {
  for (const Word<Value>& entry : words) {
    if (entry.word == word) {
      return entry.value;
    }
  }
  return std::nullopt;
}

// Throws when the value has no row, so a new Window or PauseLength needs one in its table before
// it can be sent.
template <typename Value, std::size_t N>
std::string_view word_of(const Word<Value> (&words)[N], Value value) {
  for (const Word<Value>& entry : words) {
    if (entry.value == value) {
      return entry.word;
    }
  }
  throw std::invalid_argument("a value without a word");
}

// Throws for closed and expired, which have no action key to travel under.
std::string answer_text(const ReminderAnswer& answer) {
  const std::optional<std::string_view> key = action_key_of(answer.outcome);
  if (!key) {
    throw std::invalid_argument("only a toast's answer can be handed to another copy");
  }
  return std::string(ANSWER_PREFIX) + action_arguments(answer.reminder_id, *key);
}

// The word after prefix, when text is prefix and one word of words.
template <typename Value, std::size_t N>
std::optional<Value> after(std::string_view text, std::string_view prefix,
                           const Word<Value> (&words)[N]) {
  // The prefix carries its own trailing space: "pause 1h" leaves "1h", which matches, while "pause
  // 1h" leaves " 1h", which does not.
  if (!text.starts_with(prefix)) {
    return std::nullopt;
  }
  return value_of(words, text.substr(prefix.size()));
}

}  // namespace

std::optional<Window> window_of_word(std::string_view word) {
  return value_of(WINDOW_WORDS, word);
}

std::optional<PauseLength> pause_of_word(std::string_view word) {
  return value_of(PAUSE_WORDS, word);
}

std::string request_text(const InstanceRequest& request) {
  if (const auto* open = std::get_if<OpenWindow>(&request)) {
    return "open " + std::string(word_of(WINDOW_WORDS, open->window));
  }
  if (const auto* pause = std::get_if<Pause>(&request)) {
    return "pause " + std::string(word_of(PAUSE_WORDS, pause->length));
  }
  if (std::holds_alternative<Resume>(request)) {
    return std::string(RESUME_TEXT);
  }
  if (const auto* status = std::get_if<StatusQuery>(&request)) {
    return std::string(status->json ? JSON_STATUS_TEXT : STATUS_TEXT);
  }
  // The last alternative is taken without a test, so a new kind of request without its own branch
  // above would end here in std::bad_variant_access.
  return answer_text(std::get<ReminderAnswer>(request));
}

// Tries each form that request_text writes. The texts must match in full, so stray characters at
// either end make the request unknown.
std::optional<InstanceRequest> request_of_text(std::string_view text) {
  if (const auto window = after(text, "open ", WINDOW_WORDS)) {
    return OpenWindow{*window};
  }
  if (const auto length = after(text, "pause ", PAUSE_WORDS)) {
    return Pause{*length};
  }
  if (text == RESUME_TEXT) {
    return Resume{};
  }
  if (text == STATUS_TEXT || text == JSON_STATUS_TEXT) {
    // The same comparison that accepted the text sets the json flag: true for "status json", false
    // for "status".
    return StatusQuery{text == JSON_STATUS_TEXT};
  }
  if (!text.starts_with(ANSWER_PREFIX)) {
    return std::nullopt;
  }
  text.remove_prefix(ANSWER_PREFIX.size());
  if (const std::optional<ReminderAnswer> answer = answer_of_arguments(text)) {
    return *answer;
  }
  return std::nullopt;
}

std::string joined_answer(const std::vector<std::string>& lines) {
  std::string answer;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The tab goes between lines only, so one line travels unchanged and an empty list gives an
    // empty string.
    if (i > 0) {
      answer += JOINED_LINE_END;
    }
    answer += lines[i];
  }
  return answer;
}

// "a\tb" becomes "a\nb\n"; an empty answer becomes a single line end.
std::string answer_lines(std::string_view answer) {
  std::string lines(answer);
  std::replace(lines.begin(), lines.end(), JOINED_LINE_END, '\n');
  return lines + "\n";
}

void count_refused_request(const Translate& localized) {
  // One total for the whole process, atomic so that calls from several threads each get a count of
  // their own.
  static std::atomic<std::uint64_t> refused{0};
  const std::uint64_t count = ++refused;
  // True just for powers of two: 4 & 3 is 0 and gets reported, 6 & 5 is 4 and stays silent.
  if ((count & (count - 1)) == 0) {
    write_lines(std::cerr,
                fill_in(localized(USER_TEXT("Instance", "%1: отклонено просьб других копий: %2")),
                        {APP_NAME, std::to_string(count)}) +
                    "\n");
  }
}

std::string instance_name(const std::filesystem::path& folder) {
  std::error_code error;
  // Resolves links and relative parts, so different spellings of one folder give the same name.
  // This needs the folder to exist; on an error the path is only made absolute and tidied as text,
  // with links left as they are.
  std::filesystem::path canonical = std::filesystem::canonical(folder, error);
  if (error) {
    canonical = std::filesystem::absolute(folder).lexically_normal();
  }
  // FNV-1a: stable across runs and builds, unlike std::hash.
  std::uint64_t hash = 14695981039346656037ULL;
  // Hashes the UTF-8 form with forward slashes, byte by byte; the multiplication wraps at 64 bits,
  // as the hash expects. Another constant or path form would change the name, and copies built
  // differently would no longer agree on it.
  for (const char8_t byte : canonical.generic_u8string()) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  }
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string name = std::string(APP_NAME) + "-";
  // Goes from the highest four bits to the lowest and keeps leading zeros, so the hash part is
  // exactly 16 digits.
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += HEX_DIGITS[(hash >> shift) & 0xF];
  }
  return name;
}

}  // namespace tessaloon::platform

#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace tessaloon {

// A text a person reads, as the program writes it: Russian, the source language. It is looked up
// in the run's catalog under its context where it is shown; what is stored keeps the source.
struct SourceText {
  const char* context;
  const char* source;

  bool operator==(const SourceText& other) const {
    return std::string_view(context) == other.context && std::string_view(source) == other.source;
  }
};

// Marks a source text for the catalog: lupdate reads USER_TEXT as QT_TRANSLATE_NOOP
// (tools/update-translations.sh), so the layers without Qt mark their texts too.
#define USER_TEXT(context, source) (::tessaloon::SourceText{context, source})

// A source text in the run's language, as UTF-8; handed down to the layers that compose texts.
// Safe to call from any thread.
using Translate = std::function<std::string(const SourceText&)>;

// The source text itself, as a run in Russian shows it.
std::string as_written(const SourceText& text);

// The pattern with each of %1 … %9 replaced by the value at its place; any other percent sign,
// and a number with no value, stay as they are.
std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values);

// "<what failed>: <reason>" with the system's reason in the run's language where the program knows
// what the code means to a person (a file where a folder should be, no permission, a full disk, a
// read-only folder), else "<what failed> (<the system's own words>)", as those then say what the
// program cannot. what_failed is in the run's language already.
std::string failure_text(std::string_view what_failed, const std::error_code& code,
                         std::string_view system_words, const Translate& localized);

}  // namespace tessaloon

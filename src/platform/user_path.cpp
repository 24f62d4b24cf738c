/*
 * Edits the text of a Path value without touching the system. Both public functions split it into
 * views, compare each entry with the folder in a normalised form, and write entries back in their
 * stored spelling. The views point into the caller's text, which must outlive them.
 */
#include "platform/user_path.h"

#include <algorithm>
#include <vector>

namespace tessaloon::platform {

namespace {

constexpr wchar_t SEPARATOR = L';';
constexpr wchar_t QUOTE = L'"';

// The entries as stored, quotes and all, empty ones too.
std::vector<std::wstring_view> entries_of(std::wstring_view path) {
  std::vector<std::wstring_view> entries;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == QUOTE) {
      // A separator between quotes belongs to its entry; an unclosed quote makes all that follows
      // one entry.
      quoted = !quoted;
    } else if (path[i] == SEPARATOR && !quoted) {
      entries.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  // Runs even for an empty path, which yields one empty entry.
  entries.push_back(path.substr(start));
  return entries;
}

// The folder an entry names, compared as Windows compares paths for the common case.
std::wstring comparable(std::wstring_view entry) {
  std::wstring folder;
  std::copy_if(entry.begin(), entry.end(), std::back_inserter(folder),
               [](wchar_t c) { return c != QUOTE; });
  // Stops at one character so that a lone slash survives. "C:\Tools\" in quotes and c:\tools both
  // end up as C:\TOOLS.
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) {
    folder.pop_back();
  }
  std::transform(folder.begin(), folder.end(), folder.begin(),
                 [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; });
  return folder;
}

bool names(std::wstring_view entry, std::wstring_view folder) {
  return comparable(entry) == comparable(folder);
}

}  // namespace

std::wstring path_with_entry(std::wstring_view path, std::wstring_view folder) {
  const std::vector<std::wstring_view> entries = entries_of(path);
  if (std::any_of(entries.begin(), entries.end(),
                  [folder](std::wstring_view entry) { return names(entry, folder); })) {
    return std::wstring(path);
  }
  std::wstring entry(folder);
  // Unquoted, the folder would be split in two by entries_of at the next call.
  if (entry.find(SEPARATOR) != std::wstring::npos) {
    entry = QUOTE + entry + QUOTE;
  }
  if (path.empty()) {
    return entry;
  }
  return std::wstring(path) + (path.back() == SEPARATOR ? L"" : L";") + entry;
}

std::wstring path_without_entry(std::wstring_view path, std::wstring_view folder) {
  std::wstring kept;
  // A flag, since kept is still empty after an empty first entry: ";C:\a" must keep its leading
  // separator.
  bool first = true;
  for (const std::wstring_view entry : entries_of(path)) {
    if (!names(entry, folder)) {
      kept += first ? L"" : L";";
      kept += entry;
      first = false;
    }
  }
  return kept;
}

}  // namespace tessaloon::platform

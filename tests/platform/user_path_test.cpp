#include "platform/user_path.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tessaloon {
namespace {

using platform::path_with_entry;
using platform::path_without_entry;

constexpr wchar_t FOLDER[] = L"C:\\Users\\Иван\\AppData\\Local\\Programs\\Tessaloon";

// Each case: the stored Path, what adding the folder gives, what removing it gives.
TEST(UserPath, TheFolderGoesOnOnceAndComesOffAloneTheRestAsStored) {
  const std::wstring long_path = [] {
    std::wstring path = L"%USERPROFILE%\\AppData\\Local\\Microsoft\\WindowsApps";
    while (path.size() < 3000) {
      path += L";C:\\Tools\\" + std::to_wstring(path.size());
    }
    return path;
  }();
  const std::wstring folder = FOLDER;
  const std::vector<std::tuple<std::wstring, std::wstring, std::wstring>> cases = {
      {L"", folder, L""},
      {L"C:\\bin", L"C:\\bin;" + folder, L"C:\\bin"},
      {L"C:\\bin;", L"C:\\bin;" + folder, L"C:\\bin"},
      {long_path, long_path + L";" + folder, long_path},
      {folder, folder, L""},
      // Named already: another ASCII case, a trailing backslash, quotes.
      {L"C:\\bin;c:\\users\\Иван\\appdata\\local\\programs\\tessaloon\\;D:\\x",
       L"C:\\bin;c:\\users\\Иван\\appdata\\local\\programs\\tessaloon\\;D:\\x", L"C:\\bin;D:\\x"},
      {L"\"" + folder + L"\";%SystemRoot%", L"\"" + folder + L"\";%SystemRoot%", L"%SystemRoot%"},
      {folder + L";C:\\bin;" + folder, folder + L";C:\\bin;" + folder, L"C:\\bin"},
      // Another folder that only begins like it, or differs in a letter ASCII case does not cover.
      {folder + L"2", folder + L"2;" + folder, folder + L"2"},
      {L"C:\\Users\\иван\\AppData\\Local\\Programs\\Tessaloon",
       L"C:\\Users\\иван\\AppData\\Local\\Programs\\Tessaloon;" + folder,
       L"C:\\Users\\иван\\AppData\\Local\\Programs\\Tessaloon"},
      // A quoted entry's ';' separates nothing.
      {L"\"D:\\a;" + folder + L"\"", L"\"D:\\a;" + folder + L"\";" + folder,
       L"\"D:\\a;" + folder + L"\""},
      {L";;C:\\bin", L";;C:\\bin;" + folder, L";;C:\\bin"},
  };
  for (const auto& [stored, added, removed] : cases) {
    EXPECT_EQ(path_with_entry(stored, folder), added) << stored.size();
    EXPECT_EQ(path_without_entry(added, folder), removed) << stored.size();
  }
}

TEST(UserPath, AFolderWithASemicolonGoesInQuotedAndIsFoundSo) {
  const std::wstring odd = L"D:\\Программы; разные\\Tessaloon";
  const std::wstring added = path_with_entry(L"C:\\bin", odd);
  EXPECT_EQ(added, L"C:\\bin;\"" + odd + L"\"");
  EXPECT_EQ(path_with_entry(added, odd), added);
  EXPECT_EQ(path_without_entry(added, odd), L"C:\\bin");
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks the resources built into the running test executable itself: its version strings, its
 * icon and the effect of its manifest.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/system.h"

namespace {

// A string of the executable's version information, or "" when it is missing.
std::wstring version_string(const std::wstring& name) {
  const std::wstring program = tessaloon::platform::executable_path().wstring();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  std::vector<BYTE> block(size);
  if (size == 0 || !GetFileVersionInfoW(program.c_str(), 0, size, block.data())) {
    return {};
  }
  void* value = nullptr;
  UINT length = 0;
  // Strings are looked up under one fixed language and code page key; one filed under another key
  // counts as missing and gives "".
  const std::wstring query = L"\\StringFileInfo\\041904B0\\" + name;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
    return {};
  }
  // The value points into block, so it has to be copied into the returned string before block is
  // freed.
  return static_cast<const wchar_t*>(value);
}

TEST(WinResources, VersionInformationNamesTheProductAndItsVersion) {
  EXPECT_EQ(version_string(L"ProductName"), L"Tessaloon");
  // The empty wide literal makes the joined literal wide, so TESSALOON_VERSION must be a plain
  // string literal.
  EXPECT_EQ(version_string(L"FileVersion"), L"" TESSALOON_VERSION);
  EXPECT_EQ(version_string(L"OriginalFilename"), L"tessaloon.exe");
}

TEST(WinResources, IconOneHoldsTheSmallAndLargeSizes) {
  for (const int size : {16, 32, 48, 256}) {
    const HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size,
                                   size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << size;
    DestroyIcon(static_cast<HICON>(icon));
  }
}

TEST(WinResources, ManifestIsAppliedAndMakesUtf8TheCodePage) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace

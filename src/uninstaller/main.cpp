#include <windows.h>

#include <exception>
#include <filesystem>
#include <string>

#include "forwarder/forwarder.h"
#include "platform/system.h"
#include "platform/windows/strings.h"

// uninstall.exe: returns only once the program is removed, with NSIS's status of the removal (0
// all gone, 1 cancelled, 2 not all removed). NSIS's own uninstaller copies itself to the
// temporary folder, starts the copy and returns at once, and an NSIS program holds its own file
// open, so could never take itself out of the folder: this one runs the NSIS uninstaller the
// installer left beside it (uninstall.dat) from a copy in the temporary folder, waits for it, and
// then moves itself out and removes the folder.

namespace {

using namespace tessaloon;

// NSIS's status for a removal that did not end with everything gone.
constexpr DWORD NOT_ALL_REMOVED = 2;

std::filesystem::path temporary_file(std::wstring_view name) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    platform::throw_system_error("GetTempPathW", GetLastError());
  }
  return std::filesystem::path(folder) /
         (std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId()) + L".exe");
}

// Runs the NSIS uninstaller with the arguments this program was given and _?=<folder>, which
// makes it remove the folder's program in place and not copy itself again; gives its status.
DWORD run_uninstaller(const std::filesystem::path& uninstaller,
                      const std::filesystem::path& folder) {
  const std::wstring_view arguments = forwarder::arguments_of(GetCommandLineW());
  std::wstring command_line =
      L"\"" + uninstaller.wstring() + L"\"" + std::wstring(arguments) + L" _?=" + folder.wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(uninstaller.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    platform::throw_system_error(platform::to_utf8(uninstaller.wstring()), GetLastError());
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = NOT_ALL_REMOVED;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return status;
}

// A running program's file can be moved, not deleted: out of the folder, so that the folder can
// go; the system's cleaning of the temporary folder takes it later.
bool remove_self_and_folder(const std::filesystem::path& self,
                            const std::filesystem::path& folder) {
  return MoveFileExW(self.c_str(), temporary_file(L"tessaloon-uninstalled").c_str(),
                     MOVEFILE_REPLACE_EXISTING) &&
         RemoveDirectoryW(folder.c_str());
}

DWORD uninstall() {
  const std::filesystem::path self = platform::executable_path();
  const std::filesystem::path folder = self.parent_path();
  const std::filesystem::path copy = temporary_file(L"tessaloon-uninstall");
  if (!CopyFileW((folder / L"uninstall.dat").c_str(), copy.c_str(), FALSE)) {
    platform::throw_system_error(platform::to_utf8((folder / L"uninstall.dat").wstring()),
                                 GetLastError());
  }
  const DWORD status = run_uninstaller(copy, folder);
  DeleteFileW(copy.c_str());
  if (status != 0) {
    return status;
  }
  return remove_self_and_folder(self, folder) ? 0 : NOT_ALL_REMOVED;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return static_cast<int>(uninstall());
  } catch (const std::exception& failure) {
    // Seen only where a person started it: a silent run tells by its status alone.
    if (forwarder::arguments_of(GetCommandLineW()).find(L"/S") == std::wstring_view::npos) {
      MessageBoxW(nullptr, platform::to_wide(failure.what()).c_str(), L"Tessaloon",
                  MB_OK | MB_ICONERROR);
    }
    return static_cast<int>(NOT_ALL_REMOVED);
  }
}

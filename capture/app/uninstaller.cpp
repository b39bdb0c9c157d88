#include "capture/app/uninstaller.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "capture/app/app_channels.h"
#include "capture/app/log_removal.h"
#include "capture/app/path_merge.h"
#include "capture/app/system_paths.h"
#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"
#include "capture/general/ui_emulation.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

constexpr char kProgramName[] = "Q-Let.Exe";
constexpr char kDeleterName[] = "Q-LDel.exe";
constexpr REGSAM kParentAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

std::string windowsDirectory() {
  char path[MAX_PATH] = {};
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

std::string systemDirectory() {
  char path[MAX_PATH] = {};
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

HKEY rootOf(bool machine) {
  return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

win32::UniqueKey openKey(bool machine, const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(rootOf(machine), path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
  return win32::UniqueKey(key);
}

// The real file system and registry, messages through the emulation with the uninstaller's
// caption, traces on the "Uninstall" channel.
class SystemRemoval : public RemovalSystem {
 public:
  explicit SystemRemoval(std::string caption) : caption_(std::move(caption)) {}

  std::optional<std::string> readFile(const std::string& path) override {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  bool canOpenForReading(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    win32::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    // A file held without sharing can still be named for deletion: it is there.
    return bool(file) || GetLastError() == ERROR_SHARING_VIOLATION;
  }
  unsigned deleteFile(const std::string& path) override {
    if (DeleteFileA(path.c_str())) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? ERROR_ACCESS_DENIED : unsigned(error);
  }
  std::vector<std::string> findFiles(const std::string& pattern, std::size_t limit) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(found.cFileName);
    } while (names.size() < limit && FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
  bool isEmptyDirectory(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    for (const std::string& name : findFiles(path + "\\*", 3))
      if (name != "." && name != "..") return false;
    return true;
  }
  bool removeDirectory(const std::string& path) override { return RemoveDirectoryA(path.c_str()) != FALSE; }
  void waitForFile() override {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(200);
  }
  bool keyExists(bool machine, const std::string& path) override {
    return bool(openKey(machine, path, path.find('\\') == std::string::npos ? kParentAccess : KEY_READ));
  }
  long deleteValue(bool machine, const std::string& key, const std::string& name) override {
    win32::UniqueKey opened = openKey(machine, key, KEY_ALL_ACCESS);
    return opened ? RegDeleteValueA(opened.get(), name.c_str()) : long(ERROR_FILE_NOT_FOUND);
  }
  long deleteKey(bool machine, const std::string& parent, const std::string& name) override {
    win32::UniqueKey opened = openKey(machine, parent, kParentAccess);
    return opened ? RegDeleteKeyA(opened.get(), name.c_str()) : long(ERROR_FILE_NOT_FOUND);
  }
  void message(std::string_view icon, const std::string& text) override {
    const unsigned type =
        icon == "error" ? MB_ICONERROR : icon == "warning" ? MB_ICONWARNING : MB_ICONINFORMATION;
    EmulatedMessageBox(type, text, caption_);
  }
  void trace(const std::string& line) override { channels::uninstall.Print("%s\n", line); }

 private:
  std::string caption_;
};

// WinExec's answers that the uninstaller reports.
void runOrRaise(const std::string& commandLine, const std::string& program) {
  const UINT result = WinExec(commandLine.c_str(), SW_SHOW);
  if (result == 0) Raise("Can not execute %s\nThe system is out of memory or resources", program);
  if (result == ERROR_BAD_FORMAT)
    Raise("Can not execute %s\nThe .EXE file is invalid (non-Win32 .EXE or error in .EXE image)", program);
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) Raise("Can not execute %s\nFile not found.", program);
}

// The second stage, run from the temporary copy.
void secondStage(const std::string& logPath, bool quiet) {
  SetDefaultCaption(ReadString("Version|Title"));
  const std::string caption = quiet ? "" : ReadString("Message|UninstTitle");
  const std::string deleter = quiet ? "" : TemporaryDirectory() + kDeleterName;
  SystemRemoval system(caption);
  LogRemoval removal(system, {windowsDirectory(), systemDirectory()}, quiet);
  if (!removal.RemoveByLog(logPath)) return;
  if (deleter.empty()) return;
  const std::string self = Host().executablePath();
  runOrRaise(Format("\"%s\" %s", deleter, self), deleter);
  const std::string settings = windowsDirectory() + "\\" + PathMerge(PathMerge(self, ".Ini"), "|/");
  if (GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES)
    WinExec(Format("\"%s\" %s", deleter, settings).c_str(), SW_SHOW);
}

}  // namespace

bool UninstallCommand(std::string_view commandLine, bool alreadyRunning) {
  const UninstallSwitch parsed = ParseUninstallSwitch(commandLine);
  switch (parsed.kind) {
    case UninstallSwitch::Kind::None:
      return false;
    case UninstallSwitch::Kind::FirstStage:
      (void)alreadyRunning;
      return true;
    case UninstallSwitch::Kind::SecondStage:
      secondStage(parsed.logPath, false);
      return true;
    case UninstallSwitch::Kind::QuietSecondStage:
      secondStage(parsed.logPath, true);
      return true;
  }
  return false;
}

}  // namespace qlet::app

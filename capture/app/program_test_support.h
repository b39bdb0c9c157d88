#pragma once

// What the tests that drive the real Q-Let.exe from outside share: the folders and files they
// look at, the settings file C:\windows\Q-Let.Ini and the emulation scripts written into it,
// registry strings, waits that keep this thread's messages flowing (the program sends to the
// test's windows), and started processes.
#include <windows.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "common/win32/message_pump.h"
#include "common/win32/unique_handle.h"

namespace qlet::app::program_test {

inline constexpr DWORD kWait = 20000;

// The folder of the test program, with a trailing backslash: the programs are built beside it.
inline std::string folder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string exe = path;
  return exe.substr(0, exe.rfind('\\') + 1);
}
inline std::string windowsDirectory() {
  char path[MAX_PATH] = {};
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}
// A top-most borderless window of the test's own class `className` (registered here with
// `procedure`), shown at once; `param` reaches the procedure's WM_CREATE.
inline win32::UniqueWindow topmostWindow(WNDPROC procedure, const char* className, int left, int top, int width,
                                         int height, void* param = nullptr) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  return win32::UniqueWindow(CreateWindowExA(WS_EX_TOPMOST, className, "", WS_POPUP | WS_VISIBLE, left, top, width,
                                             height, nullptr, nullptr, GetModuleHandleA(nullptr), param));
}

inline std::string iniPath() { return windowsDirectory() + "\\Q-Let.Ini"; }
inline std::string temporaryDirectory() {
  char path[MAX_PATH + 1] = {};
  GetTempPathA(sizeof path, path);
  return path;
}
// Where the browser probe writes what it was asked to open.
inline std::string probeLog() { return folder() + "browser_probe.txt"; }

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
inline bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string setting(const char* section, const char* key) {
  char value[1024] = {};
  GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, iniPath().c_str());
  return value;
}
inline void setSetting(const char* section, const char* key, const std::string& value) {
  WritePrivateProfileStringA(section, key, value.c_str(), iniPath().c_str());
}

// One step of a user-interface emulation script: command ("Active", "Repeat"), the event it
// answers and the answer (or the repeat count).
struct ScriptStep {
  const char* command;
  std::string match, arg;
};
// Writes the script `name` into the settings and makes it the one the program runs.
inline void emulationScript(const std::string& name, std::initializer_list<ScriptStep> steps) {
  setSetting("Emu", "Entry", name);
  int n = 0;
  for (const ScriptStep& step : steps) {
    const std::string number = std::to_string(++n);
    setSetting(name.c_str(), (number + "C").c_str(), step.command);
    if (!step.match.empty()) setSetting(name.c_str(), (number + "Match").c_str(), step.match);
    setSetting(name.c_str(), (number + "Arg").c_str(), step.arg);
  }
}

// A string value; "<no key>", "<missing>" or "<not a string>" when there is none.
inline std::string readRegistry(HKEY root, const char* path, const char* name) {
  char value[1024] = {};
  DWORD size = sizeof value, type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "<missing>";
  return type == REG_SZ ? std::string(value) : "<not a string>";
}
// Creates the key when needed; false when the value cannot be written.
inline bool writeRegistry(HKEY root, const char* path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

inline bool waitFor(const std::function<bool()>& done, DWORD ms = kWait) { return win32::PumpUntil(done, ms); }
using win32::PumpFor;

struct Process {
  win32::UniqueKernelHandle handle;
  DWORD id = 0;
  bool exited() const { return WaitForSingleObject(handle.get(), 0) == WAIT_OBJECT_0; }
  bool waitExit(DWORD ms = kWait) const { return waitFor([this] { return exited(); }, ms); }
  DWORD exitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(handle.get(), &code);
    return code;
  }
};

// Starts `exe` with `arguments` in its own folder; an empty handle when it cannot start.
inline Process startProgram(const std::string& exe, const std::string& arguments = "") {
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  Process process;
  const std::string directory = exe.substr(0, exe.rfind('\\') + 1);
  if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                     &info)) {
    CloseHandle(info.hThread);
    process.handle.reset(info.hProcess);
    process.id = info.dwProcessId;
  }
  return process;
}

}  // namespace qlet::app::program_test

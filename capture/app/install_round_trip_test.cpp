// The round trip a user makes: Q-LSetup.exe /S into a fresh directory (and again over it, as an
// update), Q-Let.exe started from there (its auto start switched on in Properties), the
// uninstaller's first page cancelled, then "Q-Let.exe /u" with the report pages and the
// confirmation answered by the user-interface emulation while that instance runs. The
// files under C:\ and the registry under HKEY_LOCAL_MACHINE\Software and
// HKEY_CURRENT_USER\Software must be as they were before the installation, apart from the
// temporary directory, where the uninstaller's second stage runs and leaves its trace.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "capture/app/app_ids.h"
#include "capture/app/commands.h"
#include "capture/app/program_test_support.h"
#include "common/win32/unique_handle.h"

namespace {

using namespace qlet::app;
using namespace qlet::app::program_test;

constexpr char kInstallRoot[] = "C:\\Round Trip";
constexpr char kInstallDirectory[] = "C:\\Round Trip\\Q-Let";
constexpr char kClassName[] = "q-let.exe IconLike";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q-Let";
constexpr char kMailKey[] = "mailto\\shell\\open\\command";

std::string installed(const char* name) { return std::string(kInstallDirectory) + "\\" + name; }
std::string shortcutPath() {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::string(path) + "\\Q-Let.lnk";
}

std::string lowered(std::string text) {
  CharLowerBuffA(text.data(), DWORD(text.size()));
  return text;
}
bool keyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// ----- pumping, processes and windows

Process start(const std::string& exe, const std::string& arguments = "") { return startProgram(exe, arguments); }

// How many processes run the program file `name` (any directory).
int processesNamed(const char* name) {
  win32::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry))
    if (_stricmp(entry.szExeFile, name) == 0) ++count;
  return count;
}

// Ends the processes of the program file `name` that a failed run left (the prefix is the
// test's own).
void endProcessesNamed(const char* name) {
  win32::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
    if (_stricmp(entry.szExeFile, name) != 0) continue;
    win32::UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
    if (process && TerminateProcess(process.get(), 1)) WaitForSingleObject(process.get(), 5000);
  }
}

HWND mainWindow() { return FindWindowA(kClassName, ""); }

std::string text(HWND window) {
  char buffer[1024] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

struct WindowSearch {
  DWORD process;  // 0: any
  std::vector<HWND> found;
};
BOOL CALLBACK collectDialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if ((search.process == 0 || owner == search.process) && IsWindowVisible(window) && std::strcmp(name, "#32770") == 0)
    search.found.push_back(window);
  return TRUE;
}
std::vector<HWND> dialogs(DWORD process) {
  WindowSearch search{process, {}};
  EnumWindows(collectDialog, LPARAM(&search));
  return search.found;
}
std::string staticTexts(HWND dialog) {
  std::string all;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (_stricmp(name, "Static") == 0) all += text(child) + "\n";
  }
  return all;
}
HWND findDialog(DWORD process, const std::function<bool(HWND)>& wanted) {
  HWND found = nullptr;
  waitFor([&] {
    for (HWND window : dialogs(process))
      if (wanted(window)) found = window;
    return found != nullptr;
  });
  return found;
}
// What every visible dialog and message box says, for a failure's message.
std::string shownDialogs() {
  std::string all;
  for (HWND window : dialogs(0)) all += "[" + text(window) + "] " + staticTexts(window);
  return all.empty() ? "no dialogs" : all;
}
void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

// Stands in for the taskbar: receives the tray icon's records.
int g_trayAdds = 0;
LRESULT CALLBACK fakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    if (reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData == NIM_ADD) ++g_trayAdds;
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
class FakeTaskbar {
 public:
  FakeTaskbar() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = fakeTrayProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Shell_TrayWnd";
    RegisterClassA(&windowClass);
    tray_.reset(CreateWindowExA(WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr));
  }
  bool ready() const { return tray_ && FindWindowA("Shell_TrayWnd", nullptr) == tray_.get(); }

 private:
  win32::UniqueWindow tray_;
};

// The probe takes the mail hand-off of the uninstall report while the test runs: the report
// goes as a mailto: address (Simple MAPI switched off in WIN.INI) to the probe registered as
// the mail program. Both come back afterwards.
class MailProbe {
 public:
  MailProbe() : previous_(readRegistry(HKEY_CLASSES_ROOT, kMailKey, nullptr)) {
    char mapi[16] = {};
    GetProfileStringA("Mail", "MAPI", "", mapi, sizeof mapi);
    previousMapi_ = mapi;
    WriteProfileStringA("Mail", "MAPI", "0");
    DeleteFileA(probeLog().c_str());
    writeRegistry(HKEY_CLASSES_ROOT, kMailKey, nullptr, "\"" + folder() + "browser_probe.exe\" \"%1\"");
  }
  ~MailProbe() {
    if (previous_.starts_with("<"))
      RegDeleteKeyValueA(HKEY_CLASSES_ROOT, kMailKey, nullptr);
    else
      writeRegistry(HKEY_CLASSES_ROOT, kMailKey, nullptr, previous_);
    WriteProfileStringA("Mail", "MAPI", previousMapi_.empty() ? nullptr : previousMapi_.c_str());
    DeleteFileA(probeLog().c_str());
  }
  std::string handed() const { return readFile(probeLog()); }

 private:
  std::string previous_, previousMapi_;
};

// ----- snapshots of the prefix

// Every entry, named "F path" for files and directories (size and time of the last write) and
// "K key" / "V key|value" for the registry (type and bytes).
using Snapshot = std::map<std::string, std::string>;

void addFiles(const std::string& directory, const std::vector<std::string>& skipped, Snapshot& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = directory + "\\" + name;
    if (std::find(skipped.begin(), skipped.end(), lowered(path)) != skipped.end()) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out["F " + path] = "directory";
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) addFiles(path, skipped, out);
    } else {
      out["F " + path] = std::to_string(found.nFileSizeLow) + " bytes, written " +
                         std::to_string(found.ftLastWriteTime.dwHighDateTime) + ":" +
                         std::to_string(found.ftLastWriteTime.dwLowDateTime);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// `name` is the key's path after the root's short name ("HKLM\\Software\\..."). The buffers
// are shared by the whole walk.
void addKey(HKEY root, const std::string& name, std::vector<char>& valueName, std::vector<BYTE>& data, Snapshot& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, name.substr(name.find('\\') + 1).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    out["K " + name] = "cannot be opened";
    return;
  }
  win32::UniqueKey owner(key);
  out["K " + name] = "";
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = DWORD(valueName.size()), dataSize = DWORD(data.size()), type = 0;
    if (RegEnumValueA(key, i, valueName.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
      break;
    out["V " + name + "|" + std::string(valueName.data(), nameSize)] =
        std::to_string(type) + ":" + std::string(reinterpret_cast<const char*>(data.data()), dataSize);
  }
  std::vector<std::string> subkeys;
  for (DWORD i = 0;; ++i) {
    char subkey[256] = {};
    DWORD size = sizeof subkey;
    if (RegEnumKeyExA(key, i, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(subkey, size);
  }
  for (const std::string& subkey : subkeys) addKey(root, name + "\\" + subkey, valueName, data, out);
}

Snapshot snapshotOfPrefix() {
  Snapshot snapshot;
  std::string temporary = lowered(temporaryDirectory());
  if (!temporary.empty() && temporary.back() == '\\') temporary.pop_back();
  // The temporary directories: the uninstaller's second stage runs from there and leaves its
  // trace (Q-Let.Log) and the deleter's copy behind; Wine and the test put files there too.
  const std::vector<std::string> skipped = {temporary, lowered(windowsDirectory() + "\\temp")};
  addFiles("C:", skipped, snapshot);
  std::vector<char> valueName(32768);
  std::vector<BYTE> data(1 << 20);
  addKey(HKEY_LOCAL_MACHINE, "HKLM\\Software", valueName, data, snapshot);
  addKey(HKEY_CURRENT_USER, "HKCU\\Software", valueName, data, snapshot);
  // Wine keeps the system parameters that a program sets for the session only (Windows keeps
  // them in memory) in this key; a running Q-Let sets some.
  const std::string session = "K HKCU\\Software\\Wine\\Temporary System Parameters";
  for (auto entry = snapshot.lower_bound(session); entry != snapshot.end() && entry->first.starts_with(session);)
    entry = snapshot.erase(entry);
  const std::string sessionValues = "V" + session.substr(1);
  for (auto entry = snapshot.lower_bound(sessionValues);
       entry != snapshot.end() && entry->first.starts_with(sessionValues);)
    entry = snapshot.erase(entry);
  return snapshot;
}

// The entries that differ, one line each, for a failure's message.
std::string differences(const Snapshot& before, const Snapshot& after) {
  std::string lines;
  int shown = 0;
  const auto line = [&](const std::string& text) {
    if (++shown <= 40) lines += text + "\n";
  };
  for (const auto& [entry, what] : before) {
    const auto now = after.find(entry);
    if (now == after.end())
      line("gone: " + entry);
    else if (now->second != what)
      line("changed: " + entry);
  }
  for (const auto& [entry, what] : after)
    if (!before.count(entry)) line("new: " + entry);
  if (shown > 40) lines += std::to_string(shown - 40) + " more\n";
  return lines;
}

// ----- the fixture

class InstallRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fileExists(folder() + "Q-LSetup.exe"));
    ASSERT_TRUE(taskbar_.ready());
    ASSERT_EQ(mainWindow(), nullptr) << "a Q-Let of an earlier test still runs";
    // The Run keys exist on every Windows; the program writes into them but never makes them.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(root, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    }
    // Wine would write menu entries for the shortcut into the Linux user's home.
    char overrides[1024] = {};
    GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
    SetEnvironmentVariableA("WINEDLLOVERRIDES", (std::string(overrides) + ";winemenubuilder.exe=d").c_str());
    removeInstallation();
    // A user who never had Q-Let: the installer brings the settings file.
    DeleteFileA(iniPath().c_str());
  }

  void TearDown() override {
    for (Process* process : {&program_, &uninstaller_}) {
      if (!process->handle || process->exited()) continue;
      TerminateProcess(process->handle.get(), 1);
      process->waitExit(5000);
    }
    // The second stage and the deleter, when a failure stopped them.
    endProcessesNamed("Q-Let.exe");
    endProcessesNamed("Q-LDel.exe");
    removeInstallation();
  }

  // What an earlier, failed run may have left.
  static void removeInstallation() {
    for (const char* name : {"Q-Let.exe", "Q-LHook.dll", "Q-LDel.exe", "Q-Let.dat", "Q-Let.html", "Q-Let.0",
                             "Q-Let.Log", "Q-Let.Pat", "Q-Let.Grey", "Q-Let.Rgb", "Q-Let.Bgr",
                             "Q-Let.History"})
      DeleteFileA(installed(name).c_str());
    RemoveDirectoryA(kInstallDirectory);
    RemoveDirectoryA(kInstallRoot);
    DeleteFileA(shortcutPath().c_str());
    RemoveDirectoryA(shortcutPath().c_str());  // the failure test's stand-in
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegDeleteKeyValueA(root, kRunKey, "Q-Let");
  }

  // The installed program with the test's database (built through its dialog the first time)
  // and its first run done (no guide in a browser).
  void startInstalledProgram() {
    const std::string database = folder() + "install_round_trip_test.Pat";
    setSetting("Options", "Database Path", database);
    setSetting("Options", "First Run Done", "1");
    setSetting("Recognition", "Include1", "Tahoma");
    setSetting("Recognition", "Sizes", "8");
    const bool build = !fileExists(database);
    program_ = start(installed("Q-Let.exe"));
    ASSERT_TRUE(program_.handle);
    ASSERT_TRUE(waitFor([] { return mainWindow() != nullptr; })) << "no main window";
    if (!build) return;
    HWND dialog = findDialog(program_.id, [](HWND window) { return text(window) == "Q-Let 1.0: Build Font Database"; });
    ASSERT_NE(dialog, nullptr);
    press(dialog, IDOK);
    ASSERT_TRUE(waitFor([&] { return text(GetDlgItem(dialog, IDC_BUILD_PROGRESS)) == "Font database has been built."; },
                        120000));
    press(dialog, IDOK);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
  }

  FakeTaskbar taskbar_;
  Process program_, uninstaller_;
};

TEST_F(InstallRoundTrip, InstallRunAndUninstallLeaveThePrefixAsBefore) {
  MailProbe mail;
  const Snapshot before = snapshotOfPrefix();

  // Installed without questions, then once more over itself, as an update is: what the
  // uninstaller is told to remove stays the same.
  std::string firstLog;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "install" : "update");
    Process setup = start(folder() + "Q-LSetup.exe", std::string("/S \"/D=") + kInstallDirectory + "\"");
    ASSERT_TRUE(setup.handle);
    ASSERT_TRUE(setup.waitExit(60000));
    ASSERT_EQ(setup.exitCode(), 0u) << shownDialogs();
    if (run == 0) firstLog = readFile(installed("Q-Let.0"));
    EXPECT_EQ(readFile(installed("Q-Let.0")), firstLog);
  }
  for (const char* name : {"Q-Let.exe", "Q-LHook.dll", "Q-LDel.exe", "Q-Let.dat", "Q-Let.html", "Q-Let.0"})
    EXPECT_TRUE(fileExists(installed(name))) << name;
  EXPECT_TRUE(fileExists(shortcutPath()));
  EXPECT_EQ(readFile(iniPath()), readFile(folder() + "Q-Let.Ini"));
  const std::string program = installed("Q-Let.exe");
  EXPECT_EQ(readRegistry(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"), "\"" + program + "\" /u");
  EXPECT_EQ(readRegistry(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"), kInstallDirectory);
  EXPECT_EQ(readRegistry(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), "Q-Let");
  EXPECT_NE(firstLog.find("Made Dir: C:\\\\Round Trip\r\nMade Dir: C:\\\\Round Trip\\\\Q-Let\r\n"), std::string::npos)
      << firstLog;
  EXPECT_NE(firstLog.find("RegDB Key: Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Q-Let\r\n"),
            std::string::npos)
      << firstLog;

  // It runs from there, behind its tray icon, and starts with Windows for this user.
  ASSERT_NO_FATAL_FAILURE(startInstalledProgram());
  EXPECT_TRUE(waitFor([] { return g_trayAdds > 0; })) << "no tray icon";
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
  HWND properties = findDialog(program_.id, [](HWND window) { return text(window) == "Q-Let 1.0 Properties"; });
  ASSERT_NE(properties, nullptr);
  SendMessageA(GetDlgItem(properties, IDC_START_USER), BM_CLICK, 0, 0);
  press(properties, IDOK);
  ASSERT_TRUE(waitFor([&] { return readRegistry(HKEY_CURRENT_USER, kRunKey, "Q-Let") == program; }));
  EXPECT_EQ(readRegistry(HKEY_LOCAL_MACHINE, kRunKey, "Q-Let"), "");

  // The uninstaller's first page shows; Cancel there removes nothing.
  uninstaller_ = start(program, "/u");
  HWND about = findDialog(uninstaller_.id, [](HWND window) {
    return staticTexts(window).find("Bright Fold") != std::string::npos;
  });
  ASSERT_NE(about, nullptr) << "no visible first page";
  press(about, IDCANCEL);
  ASSERT_TRUE(uninstaller_.waitExit());
  EXPECT_EQ(uninstaller_.exitCode(), 0u);
  EXPECT_TRUE(fileExists(program));
  EXPECT_FALSE(program_.exited());

  // Uninstalled while it runs: the emulation answers the three report pages and the
  // confirmation; the question whether to end the running Q-Let is answered by hand, after
  // the second stage's script (it starts from the first step again) has taken the first's place.
  // The removal's trace goes to Q-Let.Log beside the second stage's copy, for a failure's message.
  setSetting("Log", "Uninstall", "Hard");
  setSetting("Log", "EmuRecord", "1");
  setSetting("Log", "Emulation log", "Hard");
  const std::string trace = temporaryDirectory() + "Q-Let.Log";
  DeleteFileA(trace.c_str());
  const std::string quest = setting("Message", "UninstQuestText1") + "\\n" + setting("Message", "UninstQuestText2");
  emulationScript("Uninstall", {{"Active", "MESSAGE", "#32770,111,1,0"},
                                {"Active", "MESSAGE", "#32770,111,1,0"},
                                {"Active", "MESSAGE", "#32770,111,1,0"},
                                {"Active", "MESBOX <31> <" + quest + ">", "1"}});
  uninstaller_ = start(program, "/u");
  ASSERT_TRUE(uninstaller_.handle);
  const std::string unloadText = setting("Message", "UninstUnloadText1");
  HWND unload = findDialog(uninstaller_.id, [&](HWND window) {
    return staticTexts(window).find(unloadText) != std::string::npos;
  });
  ASSERT_NE(unload, nullptr) << shownDialogs();
  emulationScript("Uninstalled", {{"Active", "MESBOX <40> <Program successfully uninstalled.>", "1"}});
  press(unload, IDOK);
  ASSERT_TRUE(uninstaller_.waitExit()) << shownDialogs();
  EXPECT_EQ(uninstaller_.exitCode(), 0u);
  ASSERT_TRUE(program_.waitExit()) << "the running Q-Let was not unloaded";
  EXPECT_EQ(program_.exitCode(), 0u);
  // The second stage from the temporary directory, then the deleter for its copy and the
  // settings file.
  EXPECT_TRUE(waitFor([] { return processesNamed("Q-Let.exe") == 0 && processesNamed("Q-LDel.exe") == 0; }, 60000))
      << shownDialogs() << "\nthe trace:\n" << readFile(trace);
  EXPECT_NE(mail.handed().find("mailto:"), std::string::npos) << "no report: " << mail.handed();

  EXPECT_FALSE(fileExists(kInstallRoot));
  EXPECT_FALSE(fileExists(shortcutPath()));
  EXPECT_FALSE(fileExists(iniPath()));
  EXPECT_FALSE(fileExists(temporaryDirectory() + "Q-Let.Exe")) << "the deleter left the second stage's copy";
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    EXPECT_EQ(readRegistry(root, kRunKey, "Q-Let"), "<missing>");
    EXPECT_TRUE(keyExists(root, kRunKey));
  }
  const Snapshot after = snapshotOfPrefix();
  EXPECT_TRUE(before == after) << differences(before, after);
}

}  // namespace

namespace {

// A step that fails late (the shortcut's place is taken by a directory): the run stops with
// exit code 1 and takes back everything it had added, the program directory, the files and
// the settings file, and writes no log.
TEST_F(InstallRoundTrip, AFailedInstallationTakesBackWhatItAdded) {
  const std::string blocker = shortcutPath();
  ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), nullptr));
  const Snapshot before = snapshotOfPrefix();
  Process setup = start(folder() + "Q-LSetup.exe", std::string("/S /D=") + kInstallDirectory);
  ASSERT_TRUE(setup.handle);
  ASSERT_TRUE(setup.waitExit(60000));
  EXPECT_EQ(setup.exitCode(), 1u);
  EXPECT_TRUE(dialogs(setup.id).empty());
  EXPECT_FALSE(fileExists(kInstallRoot));
  EXPECT_FALSE(fileExists(iniPath()));
  const Snapshot after = snapshotOfPrefix();
  RemoveDirectoryA(blocker.c_str());
  EXPECT_TRUE(before == after) << differences(before, after);
}

}  // namespace

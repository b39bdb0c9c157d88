// Drives the real Q-Let.exe (built beside this test) as a user and the shell would: prepares
// C:\windows\Q-Let.Ini from the shipped file, starts the program, posts it remote commands and
// tray clicks, works its dialogs through window messages, and checks windows, the settings
// file, the registry and the files the program writes. A fake taskbar made here receives the
// notification-area records; a probe program stands in for the web browser.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture/app/app_ids.h"
#include "capture/app/commands.h"
#include "capture/app/program_test_support.h"
#include "common/win32/message_pump.h"
#include "common/win32/unique_handle.h"

namespace {

using namespace qlet::app;
using namespace qlet::app::program_test;

constexpr char kClassName[] = "q-let.exe IconLike";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kBrowserKey[] = "http\\shell\\open\\command";
constexpr char kMailKey[] = "mailto\\shell\\open\\command";
// A small font choice keeps the builds short.
constexpr char kTestFonts[] = "Tahoma";
constexpr char kTestSizes[] = "8";

std::string exePath() { return folder() + "Q-Let.exe"; }
std::string databasePath() { return folder() + "q_let_exe_test.Pat"; }

// ----- pumping and processes

// Starts the program at `exe` (the one built beside this test unless told otherwise).
Process start(const std::string& arguments = "", const std::string& exe = exePath()) {
  return startProgram(exe, arguments);
}

// ----- windows

HWND mainWindow() {
  return FindWindowA(kClassName, "");
}

std::string text(HWND window) {
  char buffer[1024] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

struct WindowSearch {
  DWORD process;
  const char* className;
  std::vector<HWND> found;
};

// A named function, not a lambda: 32-bit callbacks must be stdcall.
BOOL CALLBACK collectWindow(HWND window, LPARAM data) {
  auto& s = *reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner == s.process && IsWindowVisible(window) && std::strcmp(name, s.className) == 0) s.found.push_back(window);
  return TRUE;
}

// The visible top-level windows of `process` of class `className`.
std::vector<HWND> topWindows(DWORD process, const char* className) {
  WindowSearch search{process, className, {}};
  EnumWindows(collectWindow, LPARAM(&search));
  return search.found;
}

HWND findDialog(DWORD process, const std::string& title) {
  HWND found = nullptr;
  waitFor([&] {
    for (HWND window : topWindows(process, "#32770"))
      if (text(window) == title) found = window;
    return found != nullptr;
  });
  return found;
}

// The texts of a dialog's static controls, joined (a message box shows its text in one).
std::string staticTexts(HWND dialog) {
  std::string all;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (_stricmp(name, "Static") == 0) all += text(child) + "\n";
  }
  return all;
}

// A message box of `process` whose text contains `part`.
HWND findMessageBox(DWORD process, const std::string& part) {
  HWND found = nullptr;
  waitFor([&] {
    for (HWND window : topWindows(process, "#32770"))
      if (staticTexts(window).find(part) != std::string::npos) found = window;
    return found != nullptr;
  });
  return found;
}

void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

// Builds the database in the open build dialog as a user does: OK builds, OK closes once the
// dialog says the build is done. Fatal failures end the calling test.
void buildInDialog(HWND build) {
  press(build, IDOK);
  ASSERT_TRUE(waitFor([&] { return text(GetDlgItem(build, IDC_BUILD_PROGRESS)) == "Font database has been built."; },
                      120000));
  press(build, IDOK);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
}

void pressKey(WORD key) {
  keybd_event(BYTE(key), 0, 0, 0);
  keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
}

// The window that covers the screen while the program selects.
HWND coat(DWORD process) {
  const std::vector<HWND> found = topWindows(process, "Coat");
  return found.empty() ? nullptr : found.front();
}

// Whether the selection's coat holds the mouse: taking the capture is the last step of opening
// it (the coat shows before that), so from then on presses and moves reach the selection.
bool holdsMouse(HWND covering) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  return GetGUIThreadInfo(GetWindowThreadProcessId(covering, nullptr), &gui) && gui.hwndCapture == covering;
}

void check(HWND dialog, int id) {
  // A click on a radio button of a group: the box answers it as the user's click would.
  SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// ----- the log, the keyboard and the program's modules

// The lines of the program's log (beside `exe`) that carry `tag`, without the tag, from byte
// `from` on.
std::vector<std::string> logLines(const std::string& tag, std::size_t from = 0, const std::string& exe = exePath()) {
  const std::string log = readFile(exe.substr(0, exe.rfind('.')) + ".Log");
  std::vector<std::string> lines;
  for (std::size_t at = log.find(tag, std::min(from, log.size())); at != std::string::npos; at = log.find(tag, at + 1)) {
    if (at != 0 && log[at - 1] != '\n') continue;
    const std::size_t end = log.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = log.substr(at + tag.size(), end - at - tag.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
std::size_t logSize(const std::string& exe = exePath()) {
  return readFile(exe.substr(0, exe.rfind('.')) + ".Log").size();
}
// The program starts its log afresh at its first line: an older log left beside it would hide
// where the new lines begin.
void deleteLog(const std::string& exe = exePath()) {
  DeleteFileA((exe.substr(0, exe.rfind('.')) + ".Log").c_str());
}

// Keys pressed through the system's input, as a user's would be; whatever is still held is
// let go at the end, so a failed check leaves no modifier stuck.
class Keyboard {
 public:
  ~Keyboard() {
    for (WORD key : held_) send(key, false);
  }
  void down(WORD key) {
    send(key, true);
    held_.insert(key);
  }
  void up(WORD key) {
    send(key, false);
    held_.erase(key);
  }

 private:
  static void send(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
  }
  std::set<WORD> held_;
};

// Whether the process has a module of this file name loaded.
bool hasModule(DWORD process, const char* name) {
  win32::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process));
  if (!snapshot) {
    ADD_FAILURE() << "no module list of process " << process;
    return false;
  }
  MODULEENTRY32 module{};
  module.dwSize = sizeof module;
  for (BOOL more = Module32First(snapshot.get(), &module); more; more = Module32Next(snapshot.get(), &module))
    if (_stricmp(module.szModule, name) == 0) return true;
  return false;
}

std::string winIni(const char* section, const char* key) {
  char value[256] = {};
  GetProfileStringA(section, key, "<missing>", value, sizeof value);
  return value;
}

// ----- the shell stand-ins

// One record that Shell_NotifyIcon handed to the tray (Wine sends WM_COPYDATA with the action
// in dwData and a record that starts with owner window, id, flags and callback message).
struct TrayNotice {
  ULONG_PTR action;
  std::vector<BYTE> record;
  DWORD field(size_t index) const {
    DWORD value = 0;
    if (record.size() >= (index + 1) * 4) std::memcpy(&value, record.data() + index * 4, 4);
    return value;
  }
};
std::vector<TrayNotice> g_notices;

LRESULT CALLBACK fakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    g_notices.push_back({data->dwData, std::vector<BYTE>(bytes, bytes + data->cbData)});
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class FakeTaskbar {
 public:
  FakeTaskbar() {
    g_notices.clear();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = fakeTrayProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Shell_TrayWnd";
    RegisterClassA(&windowClass);  // a second registration in the same run fails harmlessly
    tray_.reset(CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
  }
  bool ready() const { return tray_ && FindWindowA("Shell_TrayWnd", nullptr) == tray_.get(); }

 private:
  win32::UniqueWindow tray_;
};

// ----- the fixture

class QLetExe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The Run keys exist on every Windows; the program writes into them but never makes them.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(root, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    }
  }

  void SetUp() override {
    ASSERT_TRUE(fileExists(exePath()));
    ASSERT_TRUE(taskbar_.ready());
    ASSERT_EQ(mainWindow(), nullptr) << "a Q-Let of an earlier test still runs";
    prepareSettings();
  }

  void TearDown() override {
    for (Process* process : {&first_, &second_}) {
      if (!process->handle || process->exited()) continue;
      if (HWND main = mainWindow()) PostMessageA(main, MsgRemoteCommand, CmdExit, 0);
      if (!process->waitExit(10000)) TerminateProcess(process->handle.get(), 1);
    }
  }

  // The shipped settings, with the test's database and fonts, and the first run done.
  static void prepareSettings() {
    ASSERT_TRUE(CopyFileA((folder() + "Q-Let.Ini").c_str(), iniPath().c_str(), FALSE));
    setSetting("Options", "Database Path", databasePath());
    setSetting("Options", "First Run Done", "1");
    setSetting("Recognition", "Include1", kTestFonts);
    setSetting("Recognition", "Sizes", kTestSizes);
  }

  // Starts the program and waits for its main window (and tray icon).
  void startFirst() {
    first_ = start();
    ASSERT_TRUE(first_.handle);
    ASSERT_TRUE(waitFor([] { return mainWindow() != nullptr; })) << "no main window";
  }

  void exitFirst() {
    PostMessageA(mainWindow(), MsgRemoteCommand, CmdExit, 0);
    ASSERT_TRUE(first_.waitExit()) << "Q-Let did not end on CmdExit";
    EXPECT_EQ(first_.exitCode(), 0u);
    EXPECT_EQ(mainWindow(), nullptr);
  }

  // Builds the test's database through the program when there is none yet: the build dialog
  // opens at start, OK builds, OK closes.
  void ensureDatabase() {
    if (fileExists(databasePath())) return;
    startFirst();
    HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
    ASSERT_NE(build, nullptr);
    buildInDialog(build);
    if (HasFatalFailure()) return;
    exitFirst();
  }

  FakeTaskbar taskbar_;
  Process first_, second_;
};

TEST_F(QLetExe, WithoutSettingsFileSaysSoAndEnds) {
  ASSERT_TRUE(DeleteFileA(iniPath().c_str()));
  first_ = start();
  HWND box = findMessageBox(first_.id, "Q-Let.Ini file not found");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(mainWindow(), nullptr);
  press(box, IDOK);
  ASSERT_TRUE(first_.waitExit());
  EXPECT_EQ(first_.exitCode(), 0u);
  EXPECT_FALSE(fileExists(iniPath())) << "the failed start made a settings file";
}

TEST_F(QLetExe, UnknownCommandLineIsRefused) {
  ensureDatabase();
  first_ = start("/bogus switch");
  HWND box = findMessageBox(first_.id, "/bogus switch");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(staticTexts(box).find("does not understand"), std::string::npos);
  press(box, IDOK);
  ASSERT_TRUE(first_.waitExit());
  EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(QLetExe, StartsHiddenWithTrayIconAndEndsOnExit) {
  ensureDatabase();
  startFirst();
  const HWND main = mainWindow();
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_TRUE(GetWindowLongPtrA(main, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // Written right after the window is made, so the window may be seen a moment before.
  EXPECT_TRUE(waitFor([&] { return setting("Run", "MainWindow") == std::to_string(HandleToLong(main)); }))
      << setting("Run", "MainWindow");
  EXPECT_EQ(setting("Options", "Install Path"), folder());
  // The icon: added once, identifier and callback message 2305.
  ASSERT_TRUE(waitFor([] { return !g_notices.empty(); }));
  EXPECT_EQ(g_notices.front().action, ULONG_PTR(NIM_ADD));
  EXPECT_EQ(HWND(ULongToHandle(g_notices.front().field(0))), main);
  EXPECT_EQ(g_notices.front().field(1), 2305u);
  EXPECT_EQ(g_notices.front().field(3), 2305u);
  // A new taskbar gets the icon again.
  const std::size_t before = g_notices.size();
  PostMessageA(main, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  ASSERT_TRUE(waitFor([&] { return g_notices.size() > before; }));
  EXPECT_EQ(g_notices.back().action, ULONG_PTR(NIM_ADD));

  exitFirst();
  EXPECT_EQ(g_notices.back().action, ULONG_PTR(NIM_DELETE));
}

TEST_F(QLetExe, SecondInstanceHandsOnAlreadyRunningBehave) {
  ensureDatabase();
  struct Case {
    int behave;
    bool firstEnds, propertiesOpen;
  } cases[] = {{0, false, false}, {12, false, true}, {11, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behave);
    setSetting("Options", "AlreadyRunningBehave", std::to_string(c.behave));
    if (!first_.handle || first_.exited()) startFirst();
    second_ = start();
    ASSERT_TRUE(second_.waitExit()) << "the second instance stayed";
    EXPECT_EQ(second_.exitCode(), 0u);
    EXPECT_EQ(first_.waitExit(2000), c.firstEnds);
    HWND properties = c.propertiesOpen ? findDialog(first_.id, "Q-Let 1.0 Properties") : nullptr;
    EXPECT_EQ(properties != nullptr, c.propertiesOpen);
    if (properties) press(properties, IDCANCEL);
  }
}

TEST_F(QLetExe, TrayMenusShowModesChecksAndBusyItems) {
  ensureDatabase();
  setSetting("Options", "Selection Mode", "5");
  setSetting("Options", "Use Default Selection Mode", "1");
  setSetting("Log", "Tray Menu", "Hard");
  deleteLog();
  startFirst();
  const HWND main = mainWindow();

  // Opens a tray menu by the icon's callback, takes the line the program traced with the
  // items' states ("right 3 4 5 7 6c ..."), and closes the menu with Escape.
  const auto shownMenu = [&](LPARAM mouse) {
    const std::string logPath = folder() + "Q-Let.Log";
    const std::size_t known = readFile(logPath).size();
    PostMessageA(main, 2305, 2305, mouse);
    std::string line;
    EXPECT_TRUE(waitFor([&] {
      const std::string log = readFile(logPath);
      const std::size_t at = log.find("TRAY   ", log.size() < known ? 0 : known);
      if (at == std::string::npos || log.find('\n', at) == std::string::npos) return false;
      line = log.substr(at + 7, log.find('\n', at) - at - 7);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }));
    HWND popup = nullptr;
    EXPECT_TRUE(waitFor([&] {
      for (HWND window : topWindows(first_.id, "#32768")) popup = window;
      return popup != nullptr;
    }));
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(waitFor([&] { return topWindows(first_.id, "#32768").empty(); }));
    return line;
  };

  EXPECT_EQ(shownMenu(WM_RBUTTONUP), "right 3 4 5 7 6c 2 114 115 20c 100 102 104 108 116 109 11 12");
  // While Properties is open, Exit and Properties are greyed.
  PostMessageA(main, MsgRemoteCommand, CmdProperties, 0);
  HWND properties = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(shownMenu(WM_RBUTTONUP), "right 3 4 5 7 6c 2 114 115 20c 100 102 104 108 116 109 11g 12g");
  press(properties, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(properties); }));
  // The left click opens the left menu only while the default mode is off.
  setSetting("Options", "Use Default Selection Mode", "0");
  setSetting("Options", "Selection Mode", "1");
  EXPECT_EQ(shownMenu(WM_LBUTTONUP), "left 3 4 5 7 6 2c 114 115 20");
  EXPECT_EQ(setting("Menu", "Left").substr(0, 22), "__&Native Text Select_");
  exitFirst();
}

TEST_F(QLetExe, MenuChoiceAndToggleGoThroughTheCommandTable) {
  ensureDatabase();
  // The emulation answers the right menu with Properties.
  emulationScript("Run1", {{"Active", "POPUP", std::to_string(CmdProperties)}});
  startFirst();
  PostMessageA(mainWindow(), 2305, 2305, WM_RBUTTONUP);
  HWND properties = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(properties, nullptr);
  press(properties, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(properties); }));

  // The toggle: on (and a capture, cancelled by Escape), then off; a mode command stores its
  // mode and starts a selection in it; Exit ends a running selection.
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdToggleDefaultMode, 0);
  EXPECT_TRUE(waitFor([] { return setting("Options", "Use Default Selection Mode") == "1"; }));
  ASSERT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; })) << "the toggle started no selection";
  PumpFor(200);
  pressKey(VK_ESCAPE);
  ASSERT_TRUE(waitFor([&] { return coat(first_.id) == nullptr; })) << "Escape did not end the selection";
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdToggleDefaultMode, 0);
  EXPECT_TRUE(waitFor([] { return setting("Options", "Use Default Selection Mode") == "0"; }));
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdScrollingSelect, 0);
  EXPECT_TRUE(waitFor([] { return setting("Options", "Selection Mode") == "6"; }));
  ASSERT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; }));
  // A selection asked for while one runs does nothing.
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdRectangleSelect, 0);
  PumpFor(500);
  EXPECT_EQ(setting("Options", "Selection Mode"), "6");
  EXPECT_EQ(topWindows(first_.id, "Coat").size(), 1u);
  exitFirst();
}

TEST_F(QLetExe, PropertiesOkWritesTheSettingsAndRunValues) {
  ensureDatabase();
  setSetting("Version", "Name", "Q-Let");
  startFirst();
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
  HWND dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(text(GetDlgItem(dialog, IDC_PRODUCT)).find("Q-Let 1.0\n"), std::string::npos);
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_HILIGHT), CB_GETCOUNT, 0, 0), 10);
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_START_NEVER), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_HOTKEY_NONE), BM_GETCHECK, 0, 0), BST_CHECKED);

  // Cancel writes nothing.
  const std::string before = readFile(iniPath());
  check(dialog, IDC_START_ALL);
  check(dialog, IDC_CAPTURE_POPUP);
  press(dialog, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
  PumpFor(300);
  EXPECT_EQ(readFile(iniPath()), before);

  // OK with auto start for the current user, Shift-Alt, the popup, Red.
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
  dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(dialog, nullptr);
  check(dialog, IDC_START_USER);
  check(dialog, IDC_HOTKEY_SHIFT_ALT);
  check(dialog, IDC_CAPTURE_POPUP);
  SendMessageA(GetDlgItem(dialog, IDC_HILIGHT), CB_SETCURSEL, 6, 0);
  press(dialog, IDOK);
  EXPECT_TRUE(waitFor([] { return readRegistry(HKEY_CURRENT_USER, kRunKey, "Q-Let") == exePath(); }));
  EXPECT_EQ(setting("Options", "Auto Start"), "1");
  EXPECT_EQ(setting("Options", "Capture Popup"), "1");
  EXPECT_EQ(setting("Options", "Hilight Mode"), "0004 FF 00 00 00");
  // The hook library beside the program takes the hot key.
  EXPECT_EQ(setting("Options", "Hot Key"), "4624");
  EXPECT_TRUE(topWindows(first_.id, "#32770").empty()) << "a box after OK";
  EXPECT_EQ(readRegistry(HKEY_LOCAL_MACHINE, kRunKey, "Q-Let"), "");

  // Auto start off: both values stay, empty.
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
  dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_HILIGHT), CB_GETCURSEL, 0, 0), 6);
  check(dialog, IDC_START_NEVER);
  press(dialog, IDOK);
  EXPECT_TRUE(waitFor([] { return readRegistry(HKEY_CURRENT_USER, kRunKey, "Q-Let").empty(); }));
  EXPECT_EQ(readRegistry(HKEY_LOCAL_MACHINE, kRunKey, "Q-Let"), "");
  EXPECT_EQ(setting("Options", "Auto Start"), "0");
  exitFirst();
}

// The hot key end to end: keys pressed through the system's input reach the hook library,
// which posts them to the main window. Without a database a capture offers the build first,
// so the build dialog is what a capture started by the hot key shows here.
TEST_F(QLetExe, HotKeyPairStartsACaptureUntilNoneSwitchesTheHookOff) {
  setSetting("Options", "Database Path", folder() + "q_let_exe_test_none.Pat");
  setSetting("Options", "Hot Key", "4368");
  // Hard: every line is flushed as it is written. The log is made again at the first line.
  setSetting("Log", "Hot Key", "Hard");
  deleteLog();
  startFirst();
  const HWND main = mainWindow();
  HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  press(build, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
  // The library learnt where to post, and is loaded.
  EXPECT_EQ(winIni("Bright Fold", "Hotkey HWND"), std::to_string(HandleToLong(main)));
  EXPECT_EQ(winIni("Bright Fold", "Hotkey Message"), "1161");
  EXPECT_TRUE(hasModule(first_.id, "Q-LHook.dll"));
  EXPECT_EQ(setting("Options", "Hot Key"), "4368");

  // Ctrl, then a third modifier, then Shift: the capture starts with Shift; letting Shift go
  // ends the hot key's press while the capture is still open.
  std::size_t known = logSize();
  {
    Keyboard keys;
    keys.down(VK_LCONTROL);
    keys.down(VK_LMENU);
    keys.down(VK_LSHIFT);
    build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
    EXPECT_NE(build, nullptr) << "the hot key started no capture";
    keys.up(VK_LSHIFT);
    keys.up(VK_LMENU);
    keys.up(VK_LCONTROL);
  }
  const std::vector<std::string> expected = {"down 11", "down 12 ignored", "down 10 press",
                                             "up 10 release", "up 12 ignored", "up 11"};
  EXPECT_TRUE(waitFor([&] { return logLines("HOTKEY ", known).size() >= expected.size(); }));
  EXPECT_EQ(logLines("HOTKEY ", known), expected);
  if (build) {
    press(build, IDCANCEL);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
  }

  // None in Properties: the hook is switched off and the library unloaded; the keys do nothing.
  PostMessageA(main, MsgRemoteCommand, CmdProperties, 0);
  HWND dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(dialog, nullptr);
  check(dialog, IDC_HOTKEY_NONE);
  press(dialog, IDOK);
  EXPECT_TRUE(waitFor([&] { return !hasModule(first_.id, "Q-LHook.dll"); }));
  EXPECT_TRUE(waitFor([] { return setting("Options", "Hot Key") == "0"; }));
  known = logSize();
  {
    Keyboard keys;
    keys.down(VK_LCONTROL);
    keys.down(VK_LSHIFT);
    PumpFor(1000);
  }
  PumpFor(500);
  EXPECT_EQ(logLines("HOTKEY ", known), std::vector<std::string>{});
  EXPECT_TRUE(topWindows(first_.id, "#32770").empty()) << "a capture without a hot key";
  exitFirst();
}

// Q-Let.exe copied into a folder of its own, alone or with a stand-in for the hook library.
class ProgramCopy {
 public:
  explicit ProgramCopy(const char* library) : folder_(temporaryDirectory() + "q_let_hot_key\\") {
    CreateDirectoryA(folder_.c_str(), nullptr);
    remove();
    ready_ = CopyFileA(exePath().c_str(), exe().c_str(), FALSE) &&
             (!library || CopyFileA((folder() + library).c_str(), (folder_ + "Q-LHook.dll").c_str(), FALSE));
  }
  ~ProgramCopy() {
    remove();
    RemoveDirectoryA(folder_.c_str());
  }
  bool ready() const { return ready_; }
  std::string exe() const { return folder_ + "Q-Let.exe"; }

 private:
  void remove() const {
    for (const char* name : {"Q-Let.exe", "Q-LHook.dll", "Q-Let.Log"}) DeleteFileA((folder_ + name).c_str());
  }
  std::string folder_;
  bool ready_ = false;
};

TEST_F(QLetExe, HotKeyWithoutAUsableLibraryIsSaidOnceAndReset) {
  ensureDatabase();
  const std::string box = "MESBOX <30> <" + setting("Message", "HotkeyCannotLoadText1") + "\\n" +
                          setting("Message", "HotkeyCannotLoadText2") + "\\n" +
                          setting("Message", "HotkeyCannotLoadText3") + ">";
  struct Case {
    const char* library;  // copied as Q-LHook.dll; nullptr: none
    bool staysMapped;     // a library that loads but lacks its entry stays until the keys are 0
  } cases[] = {{nullptr, false}, {"hook_without_entry.dll", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library ? c.library : "no library");
    prepareSettings();
    ProgramCopy copy(c.library);
    ASSERT_TRUE(copy.ready());
    setSetting("Options", "Hot Key", "4368");
    setSetting("Log", "EmuRecord", "1");
    setSetting("Log", "Emulation log", "Hard");
    // The script answers the box; a box it does not expect would be an internal error.
    emulationScript("HotKeyBox", {{"Active", box, "1"}, {"Active", box, "1"}});
    const auto boxes = [&] { return logLines("UIMU   ", 0, copy.exe()); };
    first_ = start("", copy.exe());
    ASSERT_TRUE(first_.handle);
    ASSERT_TRUE(waitFor([] { return mainWindow() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !boxes().empty(); }));
    EXPECT_EQ(boxes(), std::vector<std::string>{box + " 1"});
    EXPECT_TRUE(waitFor([] { return setting("Options", "Hot Key") == "0"; }));
    EXPECT_EQ(hasModule(first_.id, "Q-LHook.dll"), c.staysMapped);

    // Properties' OK with Shift-Ctrl tries again, unless the failed library is still mapped.
    PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
    HWND dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
    ASSERT_NE(dialog, nullptr);
    check(dialog, IDC_HOTKEY_SHIFT_CTRL);
    press(dialog, IDOK);
    if (c.staysMapped) {
      EXPECT_TRUE(waitFor([] { return setting("Options", "Hot Key") == "4368"; }));
      PumpFor(1000);
      EXPECT_EQ(boxes().size(), 1u);
      EXPECT_EQ(setting("Options", "Hot Key"), "4368");
      // Keys 0 release it.
      PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
      dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
      ASSERT_NE(dialog, nullptr);
      check(dialog, IDC_HOTKEY_NONE);
      press(dialog, IDOK);
      EXPECT_TRUE(waitFor([&] { return !hasModule(first_.id, "Q-LHook.dll"); }));
    } else {
      EXPECT_TRUE(waitFor([&] { return boxes().size() == 2; }));
      EXPECT_EQ(boxes(), (std::vector<std::string>{box + " 1", box + " 1"}));
      EXPECT_TRUE(waitFor([] { return setting("Options", "Hot Key") == "0"; }));
    }
    EXPECT_TRUE(topWindows(first_.id, "#32770").empty()) << "a box the script did not answer";
    exitFirst();
  }
}

TEST_F(QLetExe, PropertiesExitButtonEndsTheProgram) {
  ensureDatabase();
  startFirst();
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
  HWND dialog = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(dialog, nullptr);
  press(dialog, IDC_EXIT_PROGRAM);
  ASSERT_TRUE(first_.waitExit());
  EXPECT_EQ(first_.exitCode(), 0u);
}

TEST_F(QLetExe, BuildAtStartShowsProgressAndLoadsTheDatabase) {
  DeleteFileA(databasePath().c_str());
  startFirst();
  HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  const HWND progress = GetDlgItem(build, IDC_BUILD_PROGRESS);
  const std::string waiting = text(progress);
  EXPECT_FALSE(waiting.empty());
  EXPECT_NE(text(GetDlgItem(build, IDC_BUILD_TEXT)).find("font database"), std::string::npos);
  press(build, IDOK);
  std::set<std::string> seen;
  ASSERT_TRUE(waitFor([&] {
    seen.insert(text(progress));
    return text(progress) == "Font database has been built.";
  }, 120000));
  seen.erase(waiting);
  seen.erase("Font database has been built.");
  EXPECT_FALSE(seen.empty()) << "no progress text between the start and the end";
  // The last progress text comes from the build itself; the buttons change a moment later.
  EXPECT_TRUE(waitFor([&] {
    return IsWindowEnabled(GetDlgItem(build, IDOK)) && !IsWindowEnabled(GetDlgItem(build, IDCANCEL)) &&
           LOWORD(SendMessageA(build, DM_GETDEFID, 0, 0)) == IDOK;
  }));
  press(build, IDOK);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
  EXPECT_TRUE(fileExists(databasePath()));

  // The database is loaded: the font report lists its fonts and opens in Notepad.
  const std::string report = temporaryDirectory() + "Q-Let Font Report.txt";
  DeleteFileA(report.c_str());
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdFontReport, 0);
  ASSERT_TRUE(waitFor([&] { return readFile(report).find("\r\n0: Tahoma") != std::string::npos; }));
  const std::string body = readFile(report);
  EXPECT_EQ(body.rfind("Font Pattern Database Report\r\nWindows: ", 0), 0u) << body;
  EXPECT_NE(body.find("File: " + databasePath() + "\r\n"), std::string::npos) << body;
  HWND notepad = nullptr;
  EXPECT_TRUE(waitFor([&] { return (notepad = FindWindowA("Notepad", nullptr)) != nullptr; }));
  if (notepad) PostMessageA(notepad, WM_CLOSE, 0, 0);
  exitFirst();
}

TEST_F(QLetExe, CancelledBuildKeepsTheOldDatabase) {
  ensureDatabase();
  const std::string before = readFile(databasePath());
  ASSERT_FALSE(before.empty());
  startFirst();
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdBuildDatabase, 0);
  HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  // Cancel waits in the queue behind OK: the build stops at its first progress step.
  press(build, IDOK);
  press(build, IDCANCEL);
  const HWND progress = GetDlgItem(build, IDC_BUILD_PROGRESS);
  ASSERT_TRUE(waitFor([&] { return text(progress).rfind("Font database has not been built.", 0) == 0; }, 60000))
      << text(progress);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(build, IDCANCEL)));
  EXPECT_EQ(LOWORD(SendMessageA(build, DM_GETDEFID, 0, 0)), IDCANCEL);
  EXPECT_EQ(readFile(databasePath()), before);
  press(build, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));

  // Not loaded now: the font report says so and offers the build again.
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdFontReport, 0);
  HWND box = findMessageBox(first_.id, "no font database to report on");
  ASSERT_NE(box, nullptr);
  press(box, IDOK);
  build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  press(build, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
  EXPECT_EQ(readFile(databasePath()), before);
  exitFirst();
}

TEST_F(QLetExe, TooManyFontsDropTheSecondListBeforeTheBuild) {
  ensureDatabase();
  setSetting("Recognition", "Include2", "Courier*");
  setSetting("Recognition", "MaxNFonts", "0");
  startFirst();
  PostMessageA(mainWindow(), MsgRemoteCommand, CmdBuildDatabase, 0);
  HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  press(build, IDOK);
  HWND box = findMessageBox(first_.id, "The second font list would give");
  ASSERT_NE(box, nullptr);
  press(box, IDOK);
  EXPECT_TRUE(waitFor([] { return setting("Recognition", "Include2").empty(); }));
  const HWND progress = GetDlgItem(build, IDC_BUILD_PROGRESS);
  ASSERT_TRUE(waitFor([&] { return text(progress) == "Font database has been built."; }, 120000)) << text(progress);
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(build, IDOK)) != FALSE; }));
  press(build, IDOK);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
  exitFirst();
}

// ----- the uninstaller's second stage

// A scratch installation under the temporary directory: files, a help tree with a
// subdirectory, an empty directory, and a registry key with values, all named by a log.
class ScratchInstallation {
 public:
  ScratchInstallation() : root_(temporaryDirectory() + "q_let_installed") {
    remove();
    for (const std::string& directory : {root_, root_ + "\\Help", root_ + "\\Help\\Sub", root_ + "\\Empty"})
      CreateDirectoryA(directory.c_str(), nullptr);
    for (const std::string& file : {root_ + "\\Q-Let.txt", root_ + "\\Help\\a.hlp", root_ + "\\Help\\b.hlp",
                                    root_ + "\\Help\\mine.txt", root_ + "\\Help\\Sub\\c.hlp"})
      std::ofstream(file) << "x";
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Q-Let Test\\Product", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    for (const char* name : {"Path", "Keep"}) RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    RegCloseKey(key);
    std::ofstream(log()) << "File Copy: " << root_ << "\\Q-Let.txt\n"
                         << "File Tree: " << root_ << "\\Help\\*.hlp\n"
                         << "Made Dir: " << root_ << "\\Empty\n"
                         << "Made Dir: " << root_ << "\\Help\n"
                         << "RegDB Key: Software\\Q-Let Test\\Product\n"
                         << "RegDB Name: Path\n"
                         << "Made Dir: C:\\windows\n"
                         << "File Copy: " << root_ << "\\..\\outside.txt\n";
  }
  ~ScratchInstallation() { remove(); }
  std::string root() const { return root_; }
  std::string log() const { return temporaryDirectory() + "q_let_installed.0"; }
  static bool keyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

 private:
  void remove() const {
    for (const std::string& file : {root_ + "\\Q-Let.txt", root_ + "\\Help\\a.hlp", root_ + "\\Help\\b.hlp",
                                    root_ + "\\Help\\mine.txt", root_ + "\\Help\\Sub\\c.hlp", log()})
      DeleteFileA(file.c_str());
    for (const std::string& directory : {root_ + "\\Help\\Sub", root_ + "\\Help", root_ + "\\Empty", root_})
      RemoveDirectoryA(directory.c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Q-Let Test");
  }
  std::string root_;
};

TEST_F(QLetExe, QuietSecondStageRemovesWhatTheLogNamesAndNothingElse) {
  ScratchInstallation installed;
  const std::string root = installed.root();
  first_ = start("/pu:" + installed.log());
  ASSERT_TRUE(first_.waitExit());
  EXPECT_EQ(first_.exitCode(), 0u);
  EXPECT_TRUE(topWindows(first_.id, "#32770").empty());
  EXPECT_FALSE(fileExists(root + "\\Q-Let.txt"));
  EXPECT_FALSE(fileExists(root + "\\Help\\a.hlp"));
  EXPECT_TRUE(fileExists(root + "\\Help\\mine.txt")) << "a file the log does not name went";
  EXPECT_TRUE(fileExists(root + "\\Help\\Sub\\c.hlp")) << "the tree was descended into";
  EXPECT_FALSE(fileExists(root + "\\Empty"));
  EXPECT_TRUE(fileExists(root + "\\Help")) << "a directory with files in it was removed";
  EXPECT_FALSE(ScratchInstallation::keyExists("Software\\Q-Let Test\\Product"));
  EXPECT_TRUE(ScratchInstallation::keyExists("Software\\Q-Let Test"));
  // A missing log: nothing said, the program still ends normally.
  first_ = start("/PU:" + root + "\\missing.0");
  ASSERT_TRUE(first_.waitExit());
  EXPECT_EQ(first_.exitCode(), 0u);
}

TEST_F(QLetExe, SecondStageSaysItIsDoneAndTheDeleterRemovesTheCopy) {
  ScratchInstallation installed;
  ProgramCopy copy(nullptr);
  ASSERT_TRUE(copy.ready());
  ASSERT_TRUE(CopyFileA((folder() + "Q-LDel.exe").c_str(), (temporaryDirectory() + "Q-LDel.exe").c_str(), FALSE));
  // The boxes: the help directory keeps the user's file, then the end.
  emulationScript("Done", {{"Active", "MESBOX <30> <Can not remove directory " + installed.root() + "\\Help>", "1"},
                           {"Active", "MESBOX <40> <Program successfully uninstalled.>", "1"}});
  first_ = start("/2u:" + installed.log(), copy.exe());
  ASSERT_TRUE(first_.waitExit());
  EXPECT_EQ(first_.exitCode(), 0u);
  EXPECT_FALSE(fileExists(installed.root() + "\\Q-Let.txt"));
  // The deleter takes the running copy once it has ended, and the settings file.
  EXPECT_TRUE(waitFor([&] { return !fileExists(copy.exe()); })) << "the copy is still there";
  EXPECT_TRUE(waitFor([&] { return !fileExists(iniPath()); })) << "the settings file is still there";
  DeleteFileA((temporaryDirectory() + "Q-LDel.exe").c_str());
}

// The probe registered as the web browser (or the mail program: `key`) while the test runs;
// the program registered before comes back afterwards.
class BrowserProbe {
 public:
  explicit BrowserProbe(const char* key = kBrowserKey) : key_(key) {
    DeleteFileA(probeLog().c_str());
    previous_ = readRegistry(HKEY_CLASSES_ROOT, key_, nullptr);
    ready_ = setBrowser("\"" + folder() + "browser_probe.exe\" \"%1\"");
  }
  ~BrowserProbe() {
    if (previous_.starts_with("<"))
      RegDeleteKeyValueA(HKEY_CLASSES_ROOT, key_, nullptr);
    else
      setBrowser(previous_);
    DeleteFileA(probeLog().c_str());
  }
  bool ready() const { return ready_; }
  std::string opened() const { return readFile(probeLog()); }
  void clear() const { DeleteFileA(probeLog().c_str()); }

 private:
  bool setBrowser(const std::string& command) const { return writeRegistry(HKEY_CLASSES_ROOT, key_, nullptr, command); }
  const char* key_;
  std::string previous_;
  bool ready_ = false;
};

TEST_F(QLetExe, FirstRunOpensTheGuideOnce) {
  ensureDatabase();
  BrowserProbe browser;
  ASSERT_TRUE(browser.ready());
  struct Case {
    const char* firstRunDone;  // nullptr: not in the file
    const char* firstRunHelp;
    bool opens;
  } cases[] = {{nullptr, "1", true}, {"1", "1", false}, {nullptr, "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstRunDone ? c.firstRunDone : "-") + "/" + c.firstRunHelp);
    browser.clear();
    WritePrivateProfileStringA("Options", "First Run Done", c.firstRunDone, iniPath().c_str());
    setSetting("Options", "First Run Help", c.firstRunHelp);
    startFirst();
    EXPECT_EQ(waitFor([&] { return !browser.opened().empty(); }, c.opens ? kWait : 3000), c.opens);
    if (c.opens) {
      EXPECT_NE(browser.opened().find("Q-Let.html#contents"), std::string::npos) << browser.opened();
    }
    EXPECT_EQ(setting("Options", "First Run Done"), "1");
    exitFirst();
  }
}

TEST_F(QLetExe, LinkItemsOpenTheirAddressesMailAndHelp) {
  ensureDatabase();
  BrowserProbe browser;
  BrowserProbe mail(kMailKey);
  ASSERT_TRUE(browser.ready() && mail.ready());
  startFirst();
  struct Case {
    int code;
    const char* opened;  // what the browser or mail program is handed, or a part of it
  } cases[] = {
      {100, "http://www.example.com/q-let/"},
      {102, "http://www.example.com/q-let/faq.html"},
      {104, "mailto:support@example.com"},
      {107, "Q-Let.html#contents"},
      {108, "Q-Let.html#context-120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    browser.clear();
    PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(c.code), 0);
    ASSERT_TRUE(waitFor([&] { return !browser.opened().empty(); }));
    EXPECT_NE(browser.opened().find(c.opened), std::string::npos) << browser.opened();
  }
  // A code of the range without an item does nothing, and the program goes on.
  browser.clear();
  PostMessageA(mainWindow(), MsgRemoteCommand, 101, 0);
  PumpFor(1000);
  EXPECT_TRUE(browser.opened().empty()) << browser.opened();
  exitFirst();
}

}  // namespace

namespace {

// ----- capturing from the screen

// Lines drawn by this test in the test database's face and size, black on white.
constexpr const char* kShownLines[] = {"Hello from the test window", "Second line: 12345 + 678"};
constexpr int kTextLeft = 120, kTextTop = 140, kTextWidth = 420, kTextHeight = 120;
// How long a copy may take to reach the clipboard after the selection has gone: a loaded
// machine under Wine takes seconds for the first recognition of a started program.
constexpr DWORD kCopyWait = 12000;

// Tahoma at `height` pixels: 8 points are 11 pixels on a 96 dpi screen, 13 at 120 dpi. A
// program that keeps its text smooth gets DejaVu Sans in antialiased or ClearType quality instead
// (under Wine, fontconfig's faces are drawn antialiased whatever the system's setting, and in
// ClearType where fontconfig assigns a subpixel order).
HFONT testFont(int height = 11, BYTE quality = NONANTIALIASED_QUALITY) {
  static std::map<std::pair<int, BYTE>, HFONT> fonts;
  HFONT& font = fonts[{height, quality}];
  if (!font)
    font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH,
                       quality == NONANTIALIASED_QUALITY ? "Tahoma" : "DejaVu Sans");
  return font;
}

constexpr char kSmoothText[] = "QLetSmoothText";

constexpr char kSecondLineColour[] = "QLetSecondLineColour";

LRESULT CALLBACK textWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
    const int height = int(GetWindowLongPtrA(window, GWLP_USERDATA));
    HGDIOBJ previous = SelectObject(
        dc, testFont(height > 0 ? height : 11, BYTE(reinterpret_cast<std::uintptr_t>(GetPropA(window, kSmoothText)))));
    SetBkMode(dc, TRANSPARENT);
    int y = 20;
    for (const char* line : kShownLines) {
      // The second line in the window's own colour, black unless given.
      SetTextColor(dc, y == 20 ? RGB(0, 0, 0) : COLORREF(reinterpret_cast<std::uintptr_t>(GetPropA(window, kSecondLineColour))));
      TextOutA(dc, 20, y, line, int(std::strlen(line)));
      y += 20;
    }
    SelectObject(dc, previous);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window of known text on the screen for as long as it lives.
class TextWindow {
 public:
  explicit TextWindow(int fontHeight = 11, COLORREF secondLine = RGB(0, 0, 0), BYTE quality = NONANTIALIASED_QUALITY) {
    window_ = topmostWindow(textWindowProc, "QLetTestText", kTextLeft, kTextTop, kTextWidth, kTextHeight);
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, fontHeight);
    SetPropA(window_.get(), kSecondLineColour, reinterpret_cast<HANDLE>(std::uintptr_t{secondLine}));
    SetPropA(window_.get(), kSmoothText, reinterpret_cast<HANDLE>(std::uintptr_t{quality}));
    InvalidateRect(window_.get(), nullptr, TRUE);
    UpdateWindow(window_.get());
    PumpFor(300);
  }
  HWND handle() const { return window_.get(); }

 private:
  win32::UniqueWindow window_;
};

// A list box of `count` numbered lines that shows ten at a time.
class ScrollingList {
 public:
  explicit ScrollingList(int count) {
    window_.reset(CreateWindowExA(WS_EX_TOPMOST, "LISTBOX", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 600,
                                  140, 300, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    SendMessageA(window_.get(), WM_SETFONT, WPARAM(testFont()), TRUE);
    for (int i = 1; i <= count; ++i) {
      lines_.push_back("List line number " + std::to_string(i));
      SendMessageA(window_.get(), LB_ADDSTRING, 0, LPARAM(lines_.back().c_str()));
    }
    const int item = int(SendMessageA(window_.get(), LB_GETITEMHEIGHT, 0, 0));
    RECT frame{0, 0, 300, 10 * item};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_VSCROLL | WS_BORDER, FALSE, WS_EX_TOPMOST);
    SetWindowPos(window_.get(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(300);
  }
  HWND handle() const { return window_.get(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  win32::UniqueWindow window_;
  std::vector<std::string> lines_;
};

void sendMouse(DWORD flags, int x = 0, int y = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_MOVE) {
    input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = LONG((x * 65536LL + GetSystemMetrics(SM_CXSCREEN) - 1) / GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = LONG((y * 65536LL + GetSystemMetrics(SM_CYSCREEN) - 1) / GetSystemMetrics(SM_CYSCREEN));
  }
  SendInput(1, &input, sizeof input);
  PumpFor(40);
}

// Moves the pointer to (x, y) in steps, as a hand would, and makes sure it got there: on a
// loaded machine Wine may report a pointer position from before the last move, and a button
// pressed then lands on the old point.
void glideTo(int x, int y) {
  POINT from;
  GetCursorPos(&from);
  for (int step = 1; step <= 5; ++step)
    sendMouse(MOUSEEVENTF_MOVE, from.x + (x - from.x) * step / 5, from.y + (y - from.y) * step / 5);
  const auto arrived = [x, y] {
    POINT now;
    return GetCursorPos(&now) && now.x == x && now.y == y;
  };
  for (int attempt = 0; attempt < 20 && !arrived(); ++attempt) {
    PumpFor(60);
    if (!arrived()) sendMouse(MOUSEEVENTF_MOVE, x, y);
  }
}

void clickAt(int x, int y) {
  glideTo(x, y);
  sendMouse(MOUSEEVENTF_LEFTDOWN);
  sendMouse(MOUSEEVENTF_LEFTUP);
}

void dragFromTo(int x1, int y1, int x2, int y2) {
  glideTo(x1, y1);
  sendMouse(MOUSEEVENTF_LEFTDOWN);
  glideTo(x2, y2);
  sendMouse(MOUSEEVENTF_LEFTUP);
}

// The text of a clipboard format up to its terminating zero (CF_UNICODETEXT in the ANSI code
// page); "<none>" when there is none, "<closed>" when another program keeps the clipboard.
std::string clipboardTextOf(UINT format) {
  std::string text = "<none>";
  if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return "<closed>";
  if (HANDLE data = GetClipboardData(format)) {
    if (const void* bytes = GlobalLock(data)) {
      const std::size_t size = GlobalSize(data);
      if (format == CF_UNICODETEXT) {
        const wchar_t* wide = static_cast<const wchar_t*>(bytes);
        const int length = int(wcsnlen(wide, size / sizeof(wchar_t)));
        text.assign(std::size_t(WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr)), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide, length, text.data(), int(text.size()), nullptr, nullptr);
      } else {
        text = std::string(static_cast<const char*>(bytes), strnlen(static_cast<const char*>(bytes), size));
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// The clipboard's text; "<none>" when it holds no text.
std::string clipboardText() {
  return clipboardTextOf(CF_TEXT);
}

// Empties the clipboard; returns its sequence number afterwards, for waitForCopy.
DWORD emptyClipboard() {
  if (waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) {
    EmptyClipboard();
    CloseClipboard();
  }
  return GetClipboardSequenceNumber();
}

// Waits until the program has copied something since the clipboard showed `since`
// (GetClipboardSequenceNumber), without opening the clipboard: a wait that opened it to look
// would hold it for a moment on every try, and the program's copy, finding it held, would be
// lost. The program holds it from emptying to closing, so a read after this one sees the
// whole copy.
bool waitForCopy(DWORD since) {
  return waitFor([since] { return GetClipboardSequenceNumber() != since; }, kCopyWait);
}

class QLetCapture : public QLetExe {
 protected:
  // The program with a script that answers every capture popup with "Copy text".
  void startCapturing() {
    ensureDatabase();
    emulationScript("Copy", {{"Repeat", "", "50"}, {"Active", "POPUP", "1"}});
    // Every popup and its answer go to the log, to say what happened when a copy is missing.
    setSetting("Log", "EmuRecord", "1");
    setSetting("Log", "Emulation log", "Hard");
    deleteLog();
    startFirst();
  }

  // Starts a selection in `mode` and lets `select` work the mouse; nothing when the selection
  // came and went, else what went wrong.
  std::optional<std::string> runSelection(int mode, const std::function<void()>& select) {
    glideTo(20, 20);
    PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdCapture + mode), 0);
    HWND covering = nullptr;
    if (!waitFor([&] { return (covering = coat(first_.id)) != nullptr; })) return "<no selection>";
    if (!waitFor([&] { return holdsMouse(covering); })) return "<selection without the mouse>";
    select();
    // Not only hidden (the scrolling copy hides it while it scrolls): gone.
    if (!waitFor([&] { return !IsWindow(covering); }, 60000)) return "<selection still open>";
    return std::nullopt;
  }

  // Starts a selection in `mode`, lets `select` work the mouse and returns what was copied.
  std::string capture(int mode, const std::function<void()>& select) {
    const DWORD sequence = emptyClipboard();
    const std::size_t logFrom = logSize();
    if (std::optional<std::string> failed = runSelection(mode, select)) return *failed;
    // The copy may come a moment after the selection has gone (longer on a loaded machine).
    if (!waitForCopy(sequence)) {
      // Says what happened when a copy was expected but none came.
      std::fprintf(stderr, "capture in mode %d: no text on the clipboard; %d formats, sequence %lu -> %lu\n", mode,
                   CountClipboardFormats(), static_cast<unsigned long>(sequence),
                   static_cast<unsigned long>(GetClipboardSequenceNumber()));
      for (const std::string& line : logLines("UIMU   ", logFrom)) std::fprintf(stderr, "  popup: %s\n", line.c_str());
    }
    return clipboardText();
  }

  static std::string shownText() { return std::string(kShownLines[0]) + "\r\n" + kShownLines[1]; }

  // A new database at `path` (the settings then name it), built through the build dialog that
  // the program shows when it finds none.
  void buildDatabaseAt(const std::string& path) {
    DeleteFileA(path.c_str());
    setSetting("Options", "Database Path", path);
    startFirst();
    HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
    ASSERT_NE(build, nullptr);
    press(build, IDOK);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(build, IDOK)) &&
                                     !IsWindowEnabled(GetDlgItem(build, IDCANCEL)); }, 120000));
    press(build, IDOK);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));
    exitFirst();
  }
};

TEST_F(QLetCapture, RectangleWindowAndNativeSelectionsReadTheDrawnText) {
  TextWindow window;
  startCapturing();
  // Rectangle: a drag around both lines.
  EXPECT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }),
            shownText());
  // Window: one click on it.
  EXPECT_EQ(capture(4, [] { clickAt(kTextLeft + 200, kTextTop + 60); }), shownText());
  // Native text: from the first character to past the end of the second line.
  EXPECT_EQ(capture(2, [] { dragFromTo(kTextLeft + 21, kTextTop + 24, kTextLeft + 380, kTextTop + 46); }),
            shownText());
  // Graphics: a picture only, no text to copy.
  EXPECT_EQ(capture(5, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }), "<none>");
  exitFirst();
}

TEST_F(QLetCapture, ClickStartsARectangleThatASecondClickEnds) {
  TextWindow window;
  startCapturing();
  EXPECT_EQ(capture(3,
                    [] {
                      clickAt(kTextLeft + 5, kTextTop + 5);
                      glideTo(kTextLeft + 400, kTextTop + 90);
                      clickAt(kTextLeft + 400, kTextTop + 90);
                    }),
            shownText());
  // Escape during the drag ends the selection without a popup.
  EXPECT_EQ(capture(3,
                    [] {
                      glideTo(kTextLeft + 5, kTextTop + 5);
                      sendMouse(MOUSEEVENTF_LEFTDOWN);
                      glideTo(kTextLeft + 300, kTextTop + 60);
                      pressKey(VK_ESCAPE);
                      PumpFor(300);
                      sendMouse(MOUSEEVENTF_LEFTUP);
                    }),
            "<none>");
  exitFirst();
}

TEST_F(QLetCapture, SmartSelectionDecidesByWhatLiesUnderThePress) {
  TextWindow window;
  setSetting("Options", "Selection Mode", "1");
  startCapturing();
  // A press on text selects text; a drag from an empty place draws a rectangle; two clicks on
  // one empty place select the window.
  EXPECT_EQ(capture(0, [] { dragFromTo(kTextLeft + 21, kTextTop + 24, kTextLeft + 380, kTextTop + 46); }),
            shownText());
  EXPECT_EQ(capture(0, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 100); }),
            shownText());
  EXPECT_EQ(capture(0,
                    [] {
                      clickAt(kTextLeft + 300, kTextTop + 95);
                      clickAt(kTextLeft + 300, kTextTop + 95);
                    }),
            shownText());
  exitFirst();
}

// Font smoothing as the registry holds it: "2" with a type, or "0".
std::string storedSmoothing() {
  const std::string on = readRegistry(HKEY_CURRENT_USER, "Control Panel\\Desktop", "FontSmoothing");
  DWORD type = 0, size = sizeof type;
  RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "FontSmoothingType", RRF_RT_REG_DWORD, nullptr, &type,
               &size);
  return on + "/" + std::to_string(type);
}

// ClearType switched on for one test, and off again afterwards (the other tests need it off).
class ClearTypeOn {
 public:
  ClearTypeOn() {
    SystemParametersInfoA(SPI_SETFONTSMOOTHINGTYPE, 0, reinterpret_cast<void*>(UINT_PTR(FE_FONTSMOOTHINGCLEARTYPE)),
                          SPIF_UPDATEINIFILE);
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, SPIF_UPDATEINIFILE);
  }
  ~ClearTypeOn() {
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, SPIF_UPDATEINIFILE);
    SystemParametersInfoA(SPI_SETFONTSMOOTHINGTYPE, 0, reinterpret_cast<void*>(UINT_PTR(FE_FONTSMOOTHINGSTANDARD)),
                          SPIF_UPDATEINIFILE);
  }
};

TEST_F(QLetCapture, SmoothingIsOffWhileSelectingAndComesBackAfterAnError) {
  TextWindow window;
  ClearTypeOn clearType;
  ASSERT_EQ(storedSmoothing().substr(0, 1), "2");
  const std::string before = storedSmoothing();
  // A highlight mode that cannot be: the selection fails when it highlights the characters.
  setSetting("Options", "Hilight Mode", "0004 00 00 00 30");
  startCapturing();
  PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdCapture + 3), 0);
  ASSERT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return holdsMouse(coat(first_.id)); }));
  EXPECT_EQ(storedSmoothing().substr(0, 1), "0") << "smoothing stayed on while selecting";
  dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90);
  // The internal error's prompts: no debugger, no report.
  for (int box = 0; box < 6; ++box) {
    HWND prompt = nullptr;
    if (!waitFor([&] {
          const std::vector<HWND> boxes = topWindows(first_.id, "#32770");
          prompt = boxes.empty() ? nullptr : boxes.front();
          return prompt != nullptr || first_.exited();
        }, 5000) || !prompt)
      break;
    const int answer = GetDlgItem(prompt, IDNO) ? IDNO : GetDlgItem(prompt, IDCANCEL) ? IDCANCEL : IDOK;
    press(prompt, answer);
    waitFor([&] { return !IsWindow(prompt); });
  }
  EXPECT_TRUE(waitFor([&] { return coat(first_.id) == nullptr; }));
  EXPECT_EQ(storedSmoothing(), before) << "smoothing was not put back";
}

TEST_F(QLetCapture, SmoothingComesBackAtTheNextStartAfterTheProgramIsKilledWhileSelecting) {
  ClearTypeOn clearType;
  // Flag, type and contrast as the registry holds them.
  const auto stored = [] {
    DWORD contrast = 0, size = sizeof contrast;
    RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "FontSmoothingGamma", RRF_RT_REG_DWORD, nullptr,
                 &contrast, &size);
    return storedSmoothing() + "/" + std::to_string(contrast);
  };
  const std::string before = stored();
  ASSERT_EQ(before.substr(0, 1), "2");
  startCapturing();
  PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdCapture + 3), 0);
  ASSERT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; }));
  ASSERT_EQ(storedSmoothing().substr(0, 1), "0") << "smoothing stayed on while selecting";
  const std::string journal = setting("Run", "Font Smoothing");
  EXPECT_EQ(journal.substr(0, 4), "1 2 ") << journal;

  // Killed: no end guard runs, only the journal remembers.
  ASSERT_TRUE(TerminateProcess(first_.handle.get(), 1));
  ASSERT_TRUE(first_.waitExit());
  ASSERT_TRUE(waitFor([] { return mainWindow() == nullptr; }));
  EXPECT_EQ(storedSmoothing().substr(0, 1), "0");
  EXPECT_EQ(setting("Run", "Font Smoothing"), journal);

  startFirst();
  EXPECT_TRUE(waitFor([&] { return stored() == before; })) << stored() << " instead of " << before;
  EXPECT_EQ(setting("Run", "Font Smoothing"), "") << "the journal outlived its restore";
  exitFirst();
  EXPECT_EQ(stored(), before);
}

TEST_F(QLetCapture, HotKeyReleasedBeforeAPressCancelsAndAfterItKeepsTheSelection) {
  TextWindow window;
  setSetting("Options", "Hot Key", "4368");
  setSetting("Options", "Selection Mode", "3");
  // Hard: each key event the program handled is in the log at once.
  setSetting("Log", "Hot Key", "Hard");
  startCapturing();
  const DWORD emptied = emptyClipboard();
  glideTo(kTextLeft + 5, kTextTop + 5);
  {
    Keyboard keys;
    keys.down(VK_LCONTROL);
    keys.down(VK_LSHIFT);
    HWND covering = nullptr;
    ASSERT_TRUE(waitFor([&] { return (covering = coat(first_.id)) != nullptr; })) << "the hot key started nothing";
    keys.up(VK_LSHIFT);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(covering); })) << "releasing the key while hovering did not cancel";
  }
  EXPECT_EQ(clipboardText(), "<none>");
  {
    Keyboard keys;
    keys.down(VK_LCONTROL);
    keys.down(VK_LSHIFT);
    HWND covering = nullptr;
    ASSERT_TRUE(waitFor([&] { return (covering = coat(first_.id)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return holdsMouse(covering); }));
    sendMouse(MOUSEEVENTF_LEFTDOWN);
    glideTo(kTextLeft + 200, kTextTop + 50);
    const std::size_t known = logSize();
    keys.up(VK_LSHIFT);
    keys.up(VK_LCONTROL);
    const std::vector<std::string> released = {"up 10 release", "up 11"};
    EXPECT_TRUE(waitFor([&] { return logLines("HOTKEY ", known).size() >= released.size(); }));
    EXPECT_EQ(logLines("HOTKEY ", known), released);
    EXPECT_TRUE(IsWindow(covering)) << "releasing the key during the drag ended the selection";
    glideTo(kTextLeft + 400, kTextTop + 90);
    sendMouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(covering); }));
  }
  // The copy comes a moment after the selection has gone.
  EXPECT_TRUE(waitForCopy(emptied));
  EXPECT_EQ(clipboardText(), shownText());
  exitFirst();
}

TEST_F(QLetCapture, CapturePopupStandsInForTheTopWindowDuringTheSelection) {
  TextWindow window;  // the topmost window, as an open popup menu would be
  setSetting("Options", "Capture Popup", "1");
  startCapturing();
  RECT shown{};
  GetWindowRect(window.handle(), &shown);
  const std::string copied = capture(4, [&] {
    std::vector<HWND> stand = topWindows(first_.id, "PopupSubst");
    ASSERT_EQ(stand.size(), 1u) << "no stand-in for the top window";
    RECT at{};
    GetWindowRect(stand.front(), &at);
    EXPECT_TRUE(EqualRect(&at, &shown));
    // The window's own picture is what a selection of it reads.
    clickAt(kTextLeft + 200, kTextTop + 60);
  });
  EXPECT_EQ(copied, shownText());
  EXPECT_TRUE(topWindows(first_.id, "PopupSubst").empty()) << "the stand-in outlived the selection";
  exitFirst();
}

// The prefix's screen resolution for the programs started while it lives.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi) {
    DWORD size = sizeof previous_;
    had_ = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &previous_, &size) ==
           ERROR_SUCCESS;
    set(dpi);
  }
  ~ScreenDpi() {
    if (had_)
      set(previous_);
    else
      RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels");
  }

 private:
  static constexpr char kDesktopKey[] = "Control Panel\\Desktop";
  static void set(DWORD dpi) {
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &dpi, sizeof dpi);
  }
  DWORD previous_ = 96;
  bool had_ = false;
};

TEST_F(QLetCapture, AtHundredTwentyDpiACaptureReadsExactly) {
  ScreenDpi dpi(120);
  TextWindow window(13);  // 8 points at 120 dpi
  ASSERT_NO_FATAL_FAILURE(buildDatabaseAt(folder() + "q_let_exe_test_120.Pat"));
  emulationScript("Copy", {{"Active", "POPUP", "1"}});
  startFirst();
  EXPECT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }),
            shownText());
  exitFirst();
}

// The DPI a database's header records (16 bits at offset 88); -1 when the file is too short.
int databaseDpi(const std::string& path) {
  const std::string bytes = readFile(path);
  return bytes.size() < 160 ? -1 : int(std::uint8_t(bytes[88]) | std::uint8_t(bytes[89]) << 8);
}

// A screen at 150 % and the test's database, drawn at 96 dpi, copied to `path`: the program
// offers to rebuild it for the screen when it starts.
class QLetOtherDpi : public QLetCapture {
 protected:
  void SetUp() override {
    QLetCapture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ensureDatabase());
    ASSERT_EQ(databaseDpi(databasePath()), 96);
    ASSERT_TRUE(CopyFileA(databasePath().c_str(), path_.c_str(), FALSE));
    setSetting("Options", "Database Path", path_);
    dpi_.emplace(144);
  }
  void TearDown() override {
    QLetCapture::TearDown();
    dpi_.reset();
    DeleteFileA(path_.c_str());
  }

  // The offer's box, once the program has started and loaded the database.
  HWND startAndFindTheOffer() {
    startFirst();
    return findMessageBox(first_.id, "made for a screen at 96 dpi, but this screen shows text at 144 dpi");
  }

  const std::string path_ = folder() + "q_let_exe_test_dpi.Pat";
  std::optional<ScreenDpi> dpi_;
};

TEST_F(QLetOtherDpi, NoKeepsTheDatabaseAndTheNextCaptureDoesNotAskAgain) {
  const std::string before = readFile(path_);
  HWND box = startAndFindTheOffer();
  ASSERT_NE(box, nullptr) << "no offer to rebuild for the screen's scale";
  ASSERT_NE(GetDlgItem(box, IDYES), nullptr);
  press(box, IDNO);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
  // The capture starts on the same screen: its selection comes up without a question.
  glideTo(20, 20);
  PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdCapture + 3), 0);
  EXPECT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; })) << "no selection";
  PumpFor(500);
  EXPECT_TRUE(topWindows(first_.id, "#32770").empty()) << "asked again after No";
  exitFirst();
  EXPECT_EQ(readFile(path_), before);
}

TEST_F(QLetOtherDpi, YesRebuildsTheDatabaseForTheScreen) {
  HWND box = startAndFindTheOffer();
  ASSERT_NE(box, nullptr) << "no offer to rebuild for the screen's scale";
  press(box, IDYES);
  HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  buildInDialog(build);
  if (HasFatalFailure()) return;
  EXPECT_EQ(databaseDpi(path_), 144);
  // Drawn for this screen now: no question at the next capture either.
  glideTo(20, 20);
  PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdCapture + 3), 0);
  EXPECT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; })) << "no selection";
  PumpFor(500);
  EXPECT_TRUE(topWindows(first_.id, "#32770").empty());
  exitFirst();
}

// A program that draws its text smoothed whatever the system says: the capture reads it with
// the greyscale side set that the build wrote beside the database.
TEST_F(QLetCapture, SmoothedTextOfAProgramThatKeepsItIsRead) {
  TextWindow window(11, RGB(0x10, 0x40, 0xC0), ANTIALIASED_QUALITY);
  setSetting("Recognition", "Include1", "DejaVu Sans");
  ASSERT_NO_FATAL_FAILURE(buildDatabaseAt(folder() + "q_let_exe_test_smooth.Pat"));
  EXPECT_TRUE(fileExists(folder() + "q_let_exe_test_smooth.Grey"));
  emulationScript("Copy", {{"Active", "POPUP", "1"}});
  startFirst();
  EXPECT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }),
            shownText());
  exitFirst();
}

// Whether a screen rectangle holds a pixel whose channels differ: in black text on white, the
// coloured fringes of subpixel drawing (greyscale smoothing keeps them equal).
bool holdsColouredFringes(int left, int top, int width, int height) {
  HDC screen = GetDC(nullptr);
  bool found = false;
  for (int y = top; y < top + height && !found; ++y)
    for (int x = left; x < left + width && !found; ++x) {
      const COLORREF c = GetPixel(screen, x, y);
      found = GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
    }
  ReleaseDC(nullptr, screen);
  return found;
}

// A program that draws ClearType whatever the system says (as DirectWrite programs do): the
// capture reads it with the subpixel patterns the build wrote, or, where the platform draws
// its ClearType quality in greyscale after all, with the greyscale ones. With
// QLET_EXPECT_SUBPIXEL set, the window must really hold subpixel text.
TEST_F(QLetCapture, ClearTypeTextOfAProgramThatKeepsItIsRead) {
  TextWindow window(11, RGB(0x10, 0x40, 0xC0), CLEARTYPE_QUALITY);
  if (std::getenv("QLET_EXPECT_SUBPIXEL")) {
    ASSERT_TRUE(holdsColouredFringes(kTextLeft + 20, kTextTop + 20, kTextWidth - 40, 16))  // the black line
        << "the window's text holds no subpixel colours";
  }
  setSetting("Recognition", "Include1", "DejaVu Sans");
  // The test desktop's own smoothing is greyscale: the ClearType patterns are asked for.
  setSetting("Recognition", "Subpixel", "rgb");
  ASSERT_NO_FATAL_FAILURE(buildDatabaseAt(folder() + "q_let_exe_test_cleartype.Pat"));
  if (std::getenv("QLET_EXPECT_SUBPIXEL")) {
    EXPECT_TRUE(fileExists(folder() + "q_let_exe_test_cleartype.Rgb"));
  }
  emulationScript("Copy", {{"Active", "POPUP", "1"}});
  startFirst();
  EXPECT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }),
            shownText());
  exitFirst();
}

TEST_F(QLetCapture, PopupChoicesSelectAgainCancelAndRecordTheirUse) {
  TextWindow window;
  ensureDatabase();
  // A popup of three items, without promotion: 1 Select Again, 2 Copy Text, 3 Cancel.
  setSetting("Action", "Main0Prize", "0");
  setSetting("Action", "Main1", "Select Again;Control;SReselect");
  setSetting("Action", "Main2", "Copy Text;Copy;PlainText");
  setSetting("Action", "Main3", "Cancel;Control;SCancel");
  setSetting("Action", "Main4", "");
  emulationScript("Popups", {{"Active", "POPUP", "1"}, {"Active", "POPUP", "2"}, {"Active", "POPUP", "3"}});
  startFirst();
  // Select Again: the coat stays for a second selection, whose Copy Text copies.
  const std::string copied = capture(3, [&] {
    dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 200, kTextTop + 30);
    PumpFor(500);
    EXPECT_NE(coat(first_.id), nullptr) << "Select Again ended the selection";
    EXPECT_EQ(clipboardText(), "<none>");
    dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90);
  });
  EXPECT_EQ(copied, shownText());
  EXPECT_NE(setting("Action", "Main2Time"), "<missing>") << "the use of Copy Text was not recorded";
  EXPECT_EQ(setting("Action", "Main1Time"), "<missing>") << "a Control item recorded its use";
  // Cancel: nothing copied.
  EXPECT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }), "<none>");
  exitFirst();
}

// The probe library registered as the system's Simple MAPI mail client (and MAPI switched on
// in Win.Ini) for as long as the object lives.
class MailProbe {
 public:
  MailProbe() {
    DeleteFileA(log().c_str());
    char mapi[16] = {};
    GetProfileStringA("Mail", "MAPI", "<missing>", mapi, sizeof mapi);
    previousMapi_ = mapi;
    WriteProfileStringA("Mail", "MAPI", "1");
    previousClient_ = readRegistry(HKEY_LOCAL_MACHINE, kClientsKey, nullptr);
    const std::string library = folder() + "mapi_probe.dll";
    ready_ = setValue(kClientsKey, nullptr, kClient) && setValue(kProbeKey, "DLLPath", library);
  }
  ~MailProbe() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProbeKey);
    if (previousClient_.starts_with("<"))
      RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kClientsKey, nullptr);
    else
      setValue(kClientsKey, nullptr, previousClient_);
    WriteProfileStringA("Mail", "MAPI", previousMapi_ == "<missing>" ? nullptr : previousMapi_.c_str());
    DeleteFileA(log().c_str());
  }
  bool ready() const { return ready_; }
  static std::string log() { return folder() + "mapi_probe.txt"; }

 private:
  static constexpr char kClientsKey[] = "Software\\Clients\\Mail";
  static constexpr char kClient[] = "QLetTestProbe";
  static constexpr char kProbeKey[] = "Software\\Clients\\Mail\\QLetTestProbe";
  static bool setValue(const char* path, const char* name, const std::string& value) {
    return writeRegistry(HKEY_LOCAL_MACHINE, path, name, value);
  }
  std::string previousMapi_, previousClient_;
  bool ready_ = false;
};

// The clipboard's bitmap: its size, or (0, 0), and how many of its pixels are not white.
struct ClipboardPicture {
  SIZE size{0, 0};
  int inked = 0;
};
ClipboardPicture clipboardPicture() {
  ClipboardPicture picture;
  if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return picture;
  BITMAP bitmap{};
  if (HANDLE data = GetClipboardData(CF_BITMAP); data && GetObjectA(data, sizeof bitmap, &bitmap)) {
    picture.size = {bitmap.bmWidth, bitmap.bmHeight};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(std::size_t(bitmap.bmWidth) * std::size_t(bitmap.bmHeight));
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, static_cast<HBITMAP>(data), 0, UINT(bitmap.bmHeight), pixels.data(), &format, DIB_RGB_COLORS))
      for (std::uint32_t pixel : pixels) picture.inked += (pixel & 0xFFFFFF) != 0xFFFFFF;
    ReleaseDC(nullptr, screen);
  }
  CloseClipboard();
  return picture;
}

std::string clipboardFormatText(const char* name) {
  return clipboardTextOf(RegisterClipboardFormatA(name));
}

// The files of `pattern` ("C:\dir\grab *.txt").
std::vector<std::string> filesLike(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

TEST_F(QLetCapture, PopupActionsWorkOnTheCaptureThroughTheProgram) {
  TextWindow window(11, RGB(0, 0, 160));
  ensureDatabase();
  MailProbe mail;
  ASSERT_TRUE(mail.ready());
  const std::string saves = temporaryDirectory() + "QLetSaves\\";
  CreateDirectoryA(saves.c_str(), nullptr);
  for (const std::string& name : filesLike(saves + "*")) DeleteFileA((saves + name).c_str());
  setSetting("Options", "Save Capture As", saves + "grab.txt");
  // One item per action, without promotion, so that the script's answers name them.
  setSetting("Action", "Main0Prize", "0");
  const char* items[] = {"Count;Count",          "Sum;Sum",
                         "Font;Fontex",          "RTF;Copy;RTF",
                         "Picture;Copy;Graphics", "Save %s|Save over %s;Save;over text Stamp",
                         "Mail;Email;TextAndGif", "Text;Copy;PlainText",
                         "Append;Copy;AppPlainText"};
  int n = 0;
  for (const char* item : items) setSetting("Action", ("Main" + std::to_string(++n)).c_str(), item);
  setSetting("Action", ("Main" + std::to_string(++n)).c_str(), "");
  emulationScript("Items", {{"Active", "POPUP", "1"},
                            {"Active", "POPUP", "2"},
                            {"Active", "POPUP", "3"},
                            {"Active", "POPUP", "4"},
                            {"Active", "POPUP", "5"},
                            {"Active", "POPUP", "6"},
                            {"Active", "POPUP", "7"},
                            {"Active", "POPUP", "8"},
                            {"Active", "POPUP", "9"},
                            {"Active", "POPUP", "9"},
                            {"Active", "POPUP", "9"}});
  startFirst();
  const auto both = [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); };
  const auto firstLine = [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 34); };

  EXPECT_EQ(capture(3, both), "2 lines, 10 words, 42 chars");
  EXPECT_EQ(capture(3, both), "12345 +678\r\n= 13023");
  EXPECT_EQ(capture(3, both), "Tahoma 8, Color 000000");

  // RTF, with HTML beside it: the font and both colours.
  DWORD emptied = emptyClipboard();
  ASSERT_EQ(runSelection(3, both), std::nullopt);
  ASSERT_TRUE(waitForCopy(emptied));
  const std::string rtf = clipboardFormatText("Rich Text Format");
  EXPECT_TRUE(rtf.starts_with("{\\rtf1")) << rtf;
  EXPECT_NE(rtf.find("Tahoma"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\red0\\green0\\blue160;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("Hello from the test window"), std::string::npos) << rtf;
  const std::string html = clipboardFormatText("HTML Format");
  EXPECT_TRUE(html.starts_with("Version:")) << html;
  EXPECT_NE(html.find("font-family:'Tahoma';font-size:8pt;color:#000000\">Hello"), std::string::npos) << html;
  EXPECT_NE(html.find("color:#0000A0\">Second"), std::string::npos) << html;

  // Picture: a bitmap of the selection.
  emptied = emptyClipboard();
  ASSERT_EQ(runSelection(3, both), std::nullopt);
  ASSERT_TRUE(waitForCopy(emptied));
  const ClipboardPicture picture = clipboardPicture();
  EXPECT_EQ(picture.size.cx, 395);
  EXPECT_EQ(picture.size.cy, 85);
  EXPECT_GT(picture.inked, 100) << "the picture shows no text";

  // Save over a stamped name: a new file each second.
  ASSERT_EQ(runSelection(3, both), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return !filesLike(saves + "grab *.txt").empty(); }, 6000));
  const std::vector<std::string> saved = filesLike(saves + "grab *.txt");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(readFile(saves + saved[0]), shownText());

  // Mail: the text and the picture as GIF reach the mail client.
  ASSERT_EQ(runSelection(3, both), std::nullopt);
  ASSERT_TRUE(waitFor([] { return readFile(MailProbe::log()).find("dialog=") != std::string::npos; }, 6000));
  const std::string message = readFile(MailProbe::log());
  EXPECT_NE(message.find("subject=Q-Let 1.0 Capture\n"), std::string::npos) << message;
  EXPECT_NE(message.find("body=" + shownText() + "\n"), std::string::npos) << message;
  EXPECT_NE(message.find("Q-LetCapture.gif GIF89a\n"), std::string::npos) << message;
  EXPECT_NE(message.find("dialog=1"), std::string::npos) << message;

  // Copy, then two appends of the first line; after another program's copy the append item
  // is greyed and cannot be chosen.
  EXPECT_EQ(capture(3, both), shownText());
  std::string expected = shownText();
  for (int append = 0; append < 2; ++append) {
    const DWORD before = GetClipboardSequenceNumber();
    ASSERT_EQ(runSelection(3, firstLine), std::nullopt);
    EXPECT_TRUE(waitForCopy(before));
    expected += std::string("\r\n") + kShownLines[0];
    EXPECT_EQ(clipboardText(), expected);
  }
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 13);
  std::memcpy(GlobalLock(memory), "someone else", 13);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  ASSERT_EQ(runSelection(3, firstLine), std::nullopt);
  PumpFor(1000);
  EXPECT_EQ(clipboardText(), "someone else");
  exitFirst();

  // A Save item that appends RTF is refused when the popup is made, with the reason.
  setSetting("Action", "Main1", "Add %s|Add to %s;Save;append rtf");
  emulationScript("BadSave", {{"Active",
                               "MESBOX <10> <Incorrect menu item spec Save;append rtf - append is not supported "
                               "for .rtf>",
                               "1"}});
  setSetting("Log", "EmuRecord", "1");
  setSetting("Log", "Emulation log", "Hard");
  startFirst();  // the program's log starts afresh
  EXPECT_EQ(capture(3, both), "<none>");
  EXPECT_TRUE(waitFor([&] { return !logLines("UIMU   ").empty(); }, 6000));
  EXPECT_EQ(logLines("UIMU   "),
            std::vector<std::string>{"MESBOX <10> <Incorrect menu item spec Save;append rtf - append is not supported "
                                     "for .rtf> 1"});
  exitFirst();
}

// Two rows set in columns by the default tab stops and a sentence on two rows, in Tahoma 10.
constexpr const char* kTableRows[] = {"Alpha\t12", "Beta\t345"};
constexpr const char* kSentenceRows[] = {"The quick brown fox", "jumps over the lazy dog."};

LRESULT CALLBACK tableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ previous = SelectObject(dc, testFont(13));
  SetBkMode(dc, TRANSPARENT);
  int y = 20;
  for (const char* row : kTableRows) {
    TabbedTextOutA(dc, 20, y, row, int(std::strlen(row)), 0, nullptr, 20);
    y += 20;
  }
  y = 80;
  for (const char* row : kSentenceRows) {
    TextOutA(dc, 20, y, row, int(std::strlen(row)));
    y += 20;
  }
  SelectObject(dc, previous);
  EndPaint(window, &paint);
  return 0;
}

TEST_F(QLetCapture, TableAndParagraphCopiesKeepTheColumnsAndLetTheLineBreaksGo) {
  setSetting("Recognition", "Sizes", "10");
  ASSERT_NO_FATAL_FAILURE(buildDatabaseAt(folder() + "q_let_exe_test_10.Pat"));
  const win32::UniqueWindow window =
      topmostWindow(tableWindowProc, "QLetTestTable", kTextLeft, kTextTop, kTextWidth, kTextHeight);
  UpdateWindow(window.get());
  PumpFor(300);
  setSetting("Action", "Main0Prize", "0");
  setSetting("Action", "Main1", "Table;Copy;Table");
  setSetting("Action", "Main2", "Paragraphs;Copy;Reflowed");
  setSetting("Action", "Main3", "");
  emulationScript("Forms", {{"Active", "POPUP", "1"}, {"Active", "POPUP", "2"}});
  setSetting("Log", "EmuRecord", "1");
  setSetting("Log", "Emulation log", "Hard");
  startFirst();

  DWORD emptied = emptyClipboard();
  ASSERT_EQ(runSelection(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 300, kTextTop + 58); }),
            std::nullopt);
  // Every popup and its answer are in the log, to say what happened when the copy is missing.
  ASSERT_TRUE(waitForCopy(emptied))
      << ::testing::PrintToString(logLines("UIMU   "));
  EXPECT_EQ(clipboardText(), "Alpha\t12\r\nBeta\t345");
  EXPECT_EQ(clipboardTextOf(CF_UNICODETEXT), "Alpha\t12\r\nBeta\t345");
  const std::string html = clipboardFormatText("HTML Format");
  EXPECT_NE(html.find("<table>\r\n<tr><td>"), std::string::npos) << html;
  EXPECT_NE(html.find(">345</span></td></tr>\r\n</table>"), std::string::npos) << html;
  const std::string rtf = clipboardFormatText("Rich Text Format");
  EXPECT_NE(rtf.find("\\trowd"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("Beta\\cell"), std::string::npos) << rtf;

  emptied = emptyClipboard();
  ASSERT_EQ(runSelection(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 65, kTextLeft + 300, kTextTop + 118); }),
            std::nullopt);
  ASSERT_TRUE(waitForCopy(emptied));
  EXPECT_EQ(clipboardText(), "The quick brown fox jumps over the lazy dog.");
  exitFirst();
  // Both captures outlive the program, as read, whatever they were copied as.
  const std::string history = readFile(folder() + "Q-Let.History");
  EXPECT_NE(history.find("The quick brown fox\r\njumps over the lazy dog."), std::string::npos) << history;
  EXPECT_NE(history.find("\r\nBeta "), std::string::npos) << history;
}

TEST_F(QLetCapture, ScrollingSelectionReadsEveryLineOnceInOrder) {
  ScrollingList list(30);
  startCapturing();
  RECT area;
  GetWindowRect(list.handle(), &area);
  std::string expected;
  for (const std::string& line : list.lines()) expected += (expected.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(capture(6, [&] { clickAt(area.left + 100, area.top + 40); }), expected);
  // The list is back at its top.
  EXPECT_EQ(SendMessageA(list.handle(), LB_GETTOPINDEX, 0, 0), 0);
  exitFirst();
}

TEST_F(QLetCapture, SaveBitmapWritesTheGrab) {
  TextWindow window;
  setSetting("Debug", "SaveBitmap", "1");
  const std::string pattern = temporaryDirectory() + "*.Bmp";
  WIN32_FIND_DATAA found;
  for (HANDLE search = FindFirstFileA(pattern.c_str(), &found); search != INVALID_HANDLE_VALUE;) {
    DeleteFileA((temporaryDirectory() + found.cFileName).c_str());
    if (!FindNextFileA(search, &found)) {
      FindClose(search);
      break;
    }
  }
  startCapturing();
  EXPECT_EQ(capture(4, [] { clickAt(kTextLeft + 200, kTextTop + 60); }), shownText());
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no grab saved in " << temporaryDirectory();
  FindClose(search);
  // The grab is the window's client area.
  const std::string saved = readFile(temporaryDirectory() + found.cFileName);
  ASSERT_GT(saved.size(), 54u);
  std::int32_t width = 0, height = 0;
  std::memcpy(&width, saved.data() + 18, 4);
  std::memcpy(&height, saved.data() + 22, 4);
  EXPECT_EQ(width, kTextWidth);
  EXPECT_EQ(std::abs(height), kTextHeight);
  exitFirst();
}

// Two captures are kept in Q-Let.History beside the database, newest first; the next run lists
// them in the right tray menu's "Recent Captures", copies the one chosen and clears them; with
// the size 0 the submenu and the file are gone.
TEST_F(QLetCapture, RecentCapturesAreKeptListedCopiedAndCleared) {
  const std::string history = folder() + "Q-Let.History";
  DeleteFileA(history.c_str());
  const std::string firstLine = kShownLines[0];
  TextWindow window;
  startCapturing();
  ASSERT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 90); }), shownText());
  ASSERT_EQ(capture(3, [] { dragFromTo(kTextLeft + 5, kTextTop + 5, kTextLeft + 400, kTextTop + 36); }), firstLine);
  // A cancelled selection adds nothing.
  EXPECT_EQ(capture(3,
                    [] {
                      glideTo(kTextLeft + 5, kTextTop + 5);
                      pressKey(VK_ESCAPE);
                    }),
            "<none>");
  exitFirst();
  const auto entry = [](const std::string& text) { return std::to_string(text.size()) + "\n" + text + "\n"; };
  EXPECT_EQ(readFile(history), "Q-Let History 1\n" + entry(firstLine) + entry(shownText()));

  // The next run: the older entry is copied, then the history cleared, then the menu shows it empty.
  emulationScript("History", {{"Active", "POPUP", std::to_string(CmdRecentFirst + 1)},
                              {"Active", "POPUP", std::to_string(CmdClearHistory)},
                              {"Active", "POPUP", "0"}});
  setSetting("Log", "Tray Menu", "Hard");
  deleteLog();
  const DWORD emptied = emptyClipboard();
  startFirst();
  // Opens the right tray menu (the emulation answers it) and returns the submenu's trace line,
  // "<none>" when the menu had no submenu.
  const auto recentLine = [&] {
    const std::size_t from = logSize();
    PostMessageA(mainWindow(), 2305, 2305, WM_RBUTTONUP);
    std::vector<std::string> lines;
    EXPECT_TRUE(waitFor([&] { return !(lines = logLines("TRAY   ", from)).empty(); })) << "no tray menu shown";
    PumpFor(300);  // the submenu's line follows the menu's
    for (const std::string& line : logLines("TRAY   ", from))
      if (line.starts_with("recent ")) return line;
    return std::string("<none>");
  };
  EXPECT_EQ(recentLine(),
            "recent 3001[Hello from the test window] 3002[Hello from the test window Second line: ] | "
            "3000[&Clear History]");
  EXPECT_TRUE(waitForCopy(emptied));
  EXPECT_EQ(clipboardText(), shownText());
  EXPECT_EQ(clipboardTextOf(CF_UNICODETEXT), shownText());
  recentLine();
  EXPECT_TRUE(waitFor([&] { return readFile(history) == "Q-Let History 1\n"; })) << readFile(history);
  EXPECT_EQ(recentLine(), "recent 0g[(empty)] | 3000g[&Clear History]");
  exitFirst();

  // A damaged file: an empty history, and the log says why.
  std::ofstream(history, std::ios::binary) << "Q-Let History 1\n99\nshort\n";
  emulationScript("Damaged", {{"Active", "POPUP", "0"}});
  deleteLog();
  startFirst();
  EXPECT_EQ(recentLine(), "recent 0g[(empty)] | 3000g[&Clear History]");
  const std::vector<std::string> said = logLines("HIST   ");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], history + " not read: entry 1 runs past the end of the file; the history starts empty");
  exitFirst();

  setSetting("Options", "History Size", "0");
  emulationScript("NoHistory", {{"Active", "POPUP", "0"}});
  deleteLog();
  startFirst();
  EXPECT_TRUE(waitFor([&] { return !fileExists(history); })) << "size 0 kept the file";
  EXPECT_EQ(recentLine(), "<none>");
  exitFirst();
}

}  // namespace

namespace {

// For looking at the program: scripts/demo.sh runs this with QLET_DEMO_SHOTS naming a folder.
// At each moment worth seeing it writes NAME.shot there and waits until the script, having
// taken a screenshot, removes it. The database is built through the build dialog, its OK
// pressed by the emulation's scripted message.
std::string demoShots() {
  char shots[MAX_PATH] = {};
  if (GetEnvironmentVariableA("QLET_DEMO_SHOTS", shots, MAX_PATH) == 0) return "";
  return std::string(shots) + "\\";
}

void shot(const char* name) {
  const std::string marker = demoShots() + name + ".shot";
  std::ofstream(marker) << name;
  EXPECT_TRUE(waitFor([&] { return !fileExists(marker); }, 30000)) << "no screenshot of " << name;
}

TEST_F(QLetExe, DISABLED_DemoTour) {
  const std::string folderOfShots = demoShots();
  ASSERT_FALSE(folderOfShots.empty()) << "QLET_DEMO_SHOTS is not set";
  const std::string database = folderOfShots + "Q-Let.Pat";
  DeleteFileA(database.c_str());
  setSetting("Options", "Database Path", database);
  // The shipped font choice, not the tests' small one.
  for (const char* key : {"Include1", "Sizes"}) {
    char shipped[1024] = {};
    GetPrivateProfileStringA("Recognition", key, "", shipped, sizeof shipped, (folder() + "Q-Let.Ini").c_str());
    setSetting("Recognition", key, shipped);
  }
  emulationScript("Demo", {{"Active", "MESSAGE", "#32770,111,1,0"}});
  SetCursorPos(900, 700);
  startFirst();

  HWND build = findDialog(first_.id, "Q-Let 1.0: Build Font Database");
  ASSERT_NE(build, nullptr);
  const HWND progress = GetDlgItem(build, IDC_BUILD_PROGRESS);
  const std::string waiting = text(progress);
  ASSERT_TRUE(waitFor([&] { return text(progress) != waiting; }, 60000)) << "the scripted OK did not start the build";
  shot("build-dialog");
  ASSERT_TRUE(waitFor([&] { return text(progress) == "Font database has been built."; }, 300000));
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(build, IDOK)) != FALSE; }));
  shot("build-dialog-done");
  press(build, IDOK);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(build); }));

  PostMessageA(mainWindow(), 2305, 2305, WM_RBUTTONUP);
  ASSERT_TRUE(waitFor([&] { return !topWindows(first_.id, "#32768").empty(); }));
  PumpFor(500);
  shot("tray-menu");
  keybd_event(VK_ESCAPE, 0, 0, 0);
  keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  ASSERT_TRUE(waitFor([&] { return topWindows(first_.id, "#32768").empty(); }));

  PostMessageA(mainWindow(), MsgRemoteCommand, CmdProperties, 0);
  HWND properties = findDialog(first_.id, "Q-Let 1.0 Properties");
  ASSERT_NE(properties, nullptr);
  PumpFor(500);
  shot("properties");
  press(properties, IDCANCEL);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(properties); }));
  exitFirst();
}

}  // namespace

namespace {

// The live capture for scripts/demo.sh: a rectangle drawn over a window of text, the screen
// taken while the highlight and the popup are up, "Copy text" chosen from the keyboard, and
// the clipboard printed beside what was drawn.
BOOL CALLBACK findRichEdit(HWND child, LPARAM found) {
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (std::strncmp(name, "RichEdit", 8) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

BOOL CALLBACK findVisibleTop(HWND top, LPARAM data) {
  auto& search = *reinterpret_cast<std::pair<DWORD, HWND>*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(top, &owner);
  if (owner != search.first || !IsWindowVisible(top)) return TRUE;
  search.second = top;
  return FALSE;
}

// The editing pane of an editor process: its rich edit control, whichever version it uses.
HWND richEditOf(DWORD process) {
  std::pair<DWORD, HWND> frame{process, nullptr};
  EnumWindows(findVisibleTop, LPARAM(&frame));
  HWND editor = nullptr;
  if (frame.second) EnumChildWindows(frame.second, findRichEdit, LPARAM(&editor));
  return editor;
}

// A rectangle selection around the demo's text whose popup is answered by `keys`, pressed
// once the popup is open.
void demoSelection(DWORD process, std::initializer_list<WORD> keys) {
  PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdRectangleSelect), 0);
  ASSERT_TRUE(waitFor([&] { return coat(process) != nullptr; }));
  const HWND covering = coat(process);
  PumpFor(300);
  dragFromTo(kTextLeft + 8, kTextTop + 8, kTextLeft + 400, kTextTop + 90);
  ASSERT_TRUE(waitFor([&] { return !topWindows(process, "#32768").empty(); }));
  PumpFor(300);
  for (WORD key : keys) {
    pressKey(key);
    PumpFor(300);
  }
  ASSERT_TRUE(waitFor([&] { return !IsWindow(covering); }));
}

TEST_F(QLetCapture, DISABLED_DemoCapture) {
  ASSERT_FALSE(demoShots().empty()) << "QLET_DEMO_SHOTS is not set";
  TextWindow window(11, RGB(0, 0, 160));
  ensureDatabase();
  // Saves go beside the screenshots.
  const std::string saveName = demoShots() + "capture.txt";
  setSetting("Options", "Save Capture As", saveName);
  startFirst();
  DWORD emptied = emptyClipboard();
  PostMessageA(mainWindow(), MsgRemoteCommand, WPARAM(CmdRectangleSelect), 0);
  ASSERT_TRUE(waitFor([&] { return coat(first_.id) != nullptr; }));
  const HWND covering = coat(first_.id);
  PumpFor(300);
  glideTo(kTextLeft + 8, kTextTop + 8);
  sendMouse(MOUSEEVENTF_LEFTDOWN);
  glideTo(kTextLeft + 300, kTextTop + 60);
  shot("selecting");
  glideTo(kTextLeft + 400, kTextTop + 90);
  sendMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(waitFor([&] { return !topWindows(first_.id, "#32768").empty(); }));
  PumpFor(300);
  shot("captured");
  pressKey(VK_DOWN);
  pressKey(VK_RETURN);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(covering); }));
  waitForCopy(emptied);
  std::printf("drawn:\n%s\ncaptured:\n%s\n", shownText().c_str(), clipboardText().c_str());
  EXPECT_EQ(clipboardText(), shownText());

  // Copy RTF (its accelerator Y), kept as a file, and pasted into WordPad.
  emptied = emptyClipboard();
  demoSelection(first_.id, {'Y'});
  ASSERT_TRUE(waitForCopy(emptied));
  const std::string rtfPath = demoShots() + "capture.rtf";
  std::ofstream(rtfPath, std::ios::binary) << clipboardFormatText("Rich Text Format");
  std::printf("copied as RTF: %s\n", rtfPath.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION wordpad{};
  char commandLine[MAX_PATH] = {};
  ExpandEnvironmentStringsA("\"%ProgramFiles%\\Windows NT\\Accessories\\wordpad.exe\"", commandLine, MAX_PATH);
  const bool started =
      CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &wordpad) != FALSE;
  EXPECT_TRUE(started) << "cannot start " << commandLine;
  if (started) {
    HWND editor = nullptr;
    waitFor([&] { return (editor = richEditOf(wordpad.dwProcessId)) != nullptr; });
    EXPECT_NE(editor, nullptr) << "WordPad showed no editor";
    if (editor) {
      SendMessageA(editor, WM_PASTE, 0, 0);
      PumpFor(500);
      shot("wordpad");
    }
    TerminateProcess(wordpad.hProcess, 0);
    WaitForSingleObject(wordpad.hProcess, 5000);
    CloseHandle(wordpad.hThread);
    CloseHandle(wordpad.hProcess);
  }
  // WordPad lay over the text window: it paints again before the next selection.
  RedrawWindow(window.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PumpFor(500);

  // Save > Save Picture (S, P): a GIF named after the save name and the time of the capture.
  demoSelection(first_.id, {'S', 'P'});
  const std::string pattern = demoShots() + "capture *.gif";
  ASSERT_TRUE(waitFor([&] { return !filesLike(pattern).empty(); }, 6000));
  std::printf("saved as GIF: %s%s\n", demoShots().c_str(), filesLike(pattern)[0].c_str());

  // The right tray menu's Recent Captures (C) lists the captures just made.
  PostMessageA(mainWindow(), 2305, 2305, WM_RBUTTONUP);
  ASSERT_TRUE(waitFor([&] { return !topWindows(first_.id, "#32768").empty(); }));
  PumpFor(300);
  pressKey('C');
  PumpFor(500);
  shot("recent-captures");
  pressKey(VK_ESCAPE);
  pressKey(VK_ESCAPE);
  ASSERT_TRUE(waitFor([&] { return topWindows(first_.id, "#32768").empty(); }));
  exitFirst();
}

}  // namespace

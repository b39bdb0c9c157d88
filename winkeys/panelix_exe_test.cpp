// Drives the real Panelix.exe (built beside this test) as a user and the shell would: starts
// it, posts it hot keys and commands, and watches the windows it acts on. A fake taskbar made
// here stands in for the shell: it receives the notification-area records and owns the
// "Shell_TrayWnd" / "ReBarWindow32" / "ToolbarWindow32" chain that Win+digit presses.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "common/win32/message_pump.h"
#include "common/win32/unique_handle.h"
#include "winkeys/panelix_ids.h"
#include "winkeys/window_keys.h"

namespace {

using panelix::kHotKeyDown;
using panelix::kHotKeyLeft;
using panelix::kHotKeyRight;
using panelix::kHotKeyUp;

// The PanelixExe tests launch the real program, send messages to its hidden window and poll with
// PumpUntil until the effect shows in a window, a dialog, an exit code or the lists g_notices and
// g_toolbarCommands. The fake taskbar's window procedures fill those lists on the test's own
// thread, so nothing arrives unless the test pumps messages. TearDown stops what still runs,
// because SetUp refuses to begin while a Panelix window exists. PanelixResources starts no
// process: it loads the executable as data and checks its menus, dialogs, icons and version.
constexpr char kPanelixClass[] = "PanelixCLASS";
constexpr char kPanelixTitle[] = "Panelix";
// This id and the callback number below repeat the values in panelix.cpp. The tests compare them
// with the tray records, so both places must change together.
constexpr UINT kTrayIconId = 1001;
constexpr UINT kTrayCallback = 2025;
// Generous: Wine starts processes slowly on a busy machine, and its tray takes about two
// seconds to remove an icon, which a stopping Panelix waits for.
constexpr DWORD kWait = 20000;

// The hot-key id of Win+digit, 1 to 9.
constexpr int winDigit(int digit) {
  // The digit ids are consecutive: winDigit(3) is the first id plus 2, and the tests expect it to
  // press button 2, counted from zero.
  return panelix::kHotKeyDigitFirst + digit - 1;
}

std::string panelixExe() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe = path;
  // Keeps the folder with its backslash: "C:\out\test.exe" becomes "C:\out\Panelix.exe". Without a
  // backslash, npos + 1 wraps to 0 and the bare file name is left.
  return exe.substr(0, exe.rfind('\\') + 1) + "Panelix.exe";
}

// Panelix sends to our windows (the fake tray, the target's placement): we never wait without
// pumping.
using win32::PumpFor;
using win32::PumpUntil;

// The handle stays usable after the process has ended, so its exit code can still be read. An
// empty handle with id 0 means that the start failed.
struct Process {
  win32::UniqueKernelHandle handle;
  DWORD id = 0;
};

Process startPanelix(const std::string& arguments) {
  // CreateProcessA gets no application name below and takes the program from this line, so the
  // quotes keep a path with spaces in one piece.
  std::string commandLine = "\"" + panelixExe() + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  // CreateProcessA wants a command line it may write to, hence a copy. The iterators leave out the
  // terminator, which is added by hand.
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  Process process;
  if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    // Only the process handle is needed for waiting; the thread handle would otherwise leak with
    // every start.
    CloseHandle(info.hThread);
    process.handle.reset(info.hProcess);
    process.id = info.dwProcessId;
  }
  return process;
}

// A zero timeout makes this a mere look at the handle, which becomes signalled when the process
// ends.
bool hasExited(const Process& process) {
  return WaitForSingleObject(process.handle.get(), 0) == WAIT_OBJECT_0;
}

// A blocking wait could stall both sides: a stopping Panelix sends its icon removal to the fake
// tray, and this thread has to answer.
bool waitForExit(const Process& process, DWORD ms) {
  return PumpUntil([&] { return hasExited(process); }, ms);
}

DWORD exitCode(const Process& process) {
  // Stays in place when the query fails and is also what a running process reports, so a
  // comparison with 0 passes only after a normal end.
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.handle.get(), &code);
  return code;
}

// Finds hidden windows too, and those of any process; callers that need a certain instance compare
// windowProcess as well.
HWND findPanelix() {
  return FindWindowA(kPanelixClass, kPanelixTitle);
}

DWORD windowProcess(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// One record that Shell_NotifyIcon handed to the tray. Wine's shell sends WM_COPYDATA with the
// action (NIM_ADD, NIM_MODIFY, NIM_DELETE) in dwData and a record that starts with the owner
// window, the icon id, the flags and the callback message, followed by the tip and the bits of
// the icon.
struct TrayNotice {
  ULONG_PTR action;
  std::vector<BYTE> record;
  // The index counts 32-bit words: field(1) reads bytes 4 to 7 and needs a record of at least 8
  // bytes. A shorter record gives 0.
  DWORD field(size_t index) const {
    DWORD value = 0;
    if (record.size() >= (index + 1) * 4) std::memcpy(&value, record.data() + index * 4, 4);
    return value;
  }
  // Everything after owner and id: flags, callback, tip and icon bits.
  std::vector<BYTE> look() const {
    // Owner and id take the first 8 bytes. The flags, callback and tip stay the same in each
    // record Panelix sends, so two looks differ only through the icon.
    return record.size() > 8 ? std::vector<BYTE>(record.begin() + 8, record.end()) : std::vector<BYTE>();
  }
};

struct ToolbarCommand {
  WPARAM wParam;
  LPARAM lParam;
};

// Global because the window procedures get no test object. Records are appended in order of
// arrival, so an index such as g_notices[1] stands for a certain step of a test.
std::vector<TrayNotice> g_notices;
std::vector<ToolbarCommand> g_toolbarCommands;

LRESULT CALLBACK fakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    // The sender's bytes are valid only while WM_COPYDATA is being handled, so they are copied.
    g_notices.push_back({data->dwData, std::vector<BYTE>(bytes, bytes + data->cbData)});
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Records the press and goes no further; tests then check the button index in wParam and the
// toolbar handle in lParam.
LRESULT CALLBACK fakeToolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_toolbarCommands.push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void registerClass(const char* name, WNDPROC procedure) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&windowClass);  // a second registration in the same run fails harmlessly
}

// The shell's taskbar as Panelix looks for it: top-level "Shell_TrayWnd", its child
// "ReBarWindow32", and that one's child "ToolbarWindow32". Created topmost so that it is found
// before any tray window of the Wine desktop.
class FakeTaskbar {
 public:
  // Empties both lists, so the counts a test waits for start at zero. It must be built before
  // launch() in tests that look at the first tray record, or that record goes elsewhere.
  FakeTaskbar() {
    g_notices.clear();
    g_toolbarCommands.clear();
    registerClass("Shell_TrayWnd", fakeTrayProc);
    // The rebar is only a link in the chain that Panelix walks, so default handling is enough.
    registerClass("ReBarWindow32", DefWindowProcA);
    registerClass("ToolbarWindow32", fakeToolbarProc);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    tray_.reset(CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, instance, nullptr));
    rebar_ = CreateWindowExA(0, "ReBarWindow32", "", WS_CHILD, 0, 0, 10, 10, tray_.get(), nullptr, instance,
                             nullptr);
    toolbar_ =
        CreateWindowExA(0, "ToolbarWindow32", "", WS_CHILD, 0, 0, 10, 10, rebar_, nullptr, instance, nullptr);
  }
  HWND tray() const { return tray_.get(); }
  HWND toolbar() const { return toolbar_; }
  // Panelix takes the first "Shell_TrayWnd" that FindWindowA returns. If that is another window,
  // the records and presses would never reach the lists.
  bool ready() const {
    return tray_ && rebar_ && toolbar_ && FindWindowA("Shell_TrayWnd", nullptr) == tray_.get();
  }

 private:
  win32::UniqueWindow tray_;
  // Plain handles: Windows destroys child windows together with their parent, so only the tray
  // needs an owner.
  HWND rebar_ = nullptr;
  HWND toolbar_ = nullptr;
};

// A plain top-level window of this test that the window keys act on.
win32::UniqueWindow makeTarget() {
  registerClass("PanelixTestTarget", DefWindowProcA);
  win32::UniqueWindow target(CreateWindowExA(0, "PanelixTestTarget", "Target",
                                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 110, 300, 200, nullptr,
                                             nullptr, GetModuleHandleA(nullptr), nullptr));
  if (target) {
    // Windows may refuse the foreground to a process. The wait is therefore short and its result
    // ignored; callers assert the foreground themselves.
    SetForegroundWindow(target.get());
    PumpUntil([&] { return GetForegroundWindow() == target.get(); }, 2000);
  }
  return target;
}

RECT windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// RECT holds edges, not sizes: a left edge of 960 and a right edge of 1920 make a width of 960.
bool rectIs(HWND window, int x, int y, int width, int height) {
  const RECT r = windowRect(window);
  return r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height;
}

// Streamed into failed expectations, so it is evaluated after the wait has run out and shows where
// the window ended up.
std::string describe(HWND window) {
  const RECT r = windowRect(window);
  return "window at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
         (IsIconic(window) ? " minimised" : "") + (IsZoomed(window) ? " maximised" : "");
}

class PanelixExe : public ::testing::Test {
 protected:
  // A Panelix already running would be stopped by the first start here, and the new one would exit
  // with it, so the test is given up before it starts anything.
  void SetUp() override { ASSERT_EQ(findPanelix(), nullptr) << "a Panelix from elsewhere is running"; }

  void TearDown() override {
    for (Process& process : processes_) {
      if (!process.handle || hasExited(process)) continue;
      HWND window = findPanelix();
      // The process id is compared so that only this test's instance is told to stop. Posting
      // WM_DESTROY makes its handler release the hot keys and post the quit message.
      if (window && windowProcess(window) == process.id) PostMessageA(window, WM_DESTROY, 0, 0);
      if (!waitForExit(process, kWait)) {
        ADD_FAILURE() << "Panelix did not stop; terminated";
        // The last resort for a process that ignores the request; left alive, its window would
        // make SetUp of the next test fail.
        TerminateProcess(process.handle.get(), 99);
        WaitForSingleObject(process.handle.get(), 5000);
      }
    }
  }

  Process& start(const std::string& arguments = "") {
    processes_.push_back(startPanelix(arguments));
    return processes_.back();
  }

  // Starts Panelix and waits for its main window.
  HWND launch() {
    Process& process = start();
    if (!process.handle) {
      ADD_FAILURE() << "cannot start " << panelixExe() << ": error " << GetLastError();
      return nullptr;
    }
    HWND window = nullptr;
    PumpUntil(
        [&] {
          window = findPanelix();
          // The second condition ends the wait early when the process dies during its start,
          // instead of using up all of kWait.
          return (window && windowProcess(window) == process.id) || hasExited(process);
        },
        kWait);
    if (!window) ADD_FAILURE() << "Panelix showed no window of class PanelixCLASS";
    return window;
  }

  // The message goes straight to the window procedure, so the test works even where another
  // program has registered the key. Panelix reads only the id in wParam. A failed ASSERT leaves
  // just this helper, not the calling test.
  void postHotKey(HWND panelix, int id) {
    ASSERT_TRUE(PostMessageA(panelix, WM_HOTKEY, WPARAM(id), MAKELPARAM(MOD_WIN, 0)));
  }

  // A command with a zero high word and no control handle looks like a menu choice, so no menu has
  // to be opened.
  void postCommand(HWND panelix, int command) {
    ASSERT_TRUE(PostMessageA(panelix, WM_COMMAND, WPARAM(command), 0));
  }

  std::list<Process> processes_;  // a list: references stay valid as starts are added
};

TEST_F(PanelixExe, RunsHiddenAndASecondStartLeavesNoneRunning) {
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  EXPECT_FALSE(IsWindowVisible(panelix));
  DWORD_PTR answer = 0;
  // With a timeout, an instance that hangs fails the test; a plain SendMessageA would block it for
  // good.
  ASSERT_TRUE(SendMessageTimeoutA(panelix, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, kWait, &answer));
  EXPECT_EQ(answer, DWORD_PTR(TRUE)) << "Panelix should let Windows log off";
  Process& first = processes_.back();

  // This start finds the mutex taken, sends WM_DESTROY to the first instance and exits with 0
  // without making a window.
  Process& second = start();
  ASSERT_TRUE(second.handle);
  ASSERT_TRUE(waitForExit(second, kWait)) << "the second start did not exit";
  EXPECT_EQ(exitCode(second), 0u);
  ASSERT_TRUE(waitForExit(first, kWait)) << "the running instance was not stopped";
  EXPECT_EQ(exitCode(first), 0u);
  EXPECT_EQ(findPanelix(), nullptr);
}

TEST_F(PanelixExe, AnyArgumentStopsTheRunningOneOrExitsAtOnce) {
  FakeTaskbar taskbar;
  ASSERT_TRUE(taskbar.ready());
  // None running: exits at once, without window or tray icon.
  Process& lone = start("/whatever");
  ASSERT_TRUE(lone.handle);
  ASSERT_TRUE(waitForExit(lone, kWait));
  EXPECT_EQ(exitCode(lone), 0u);
  EXPECT_TRUE(g_notices.empty()) << "a start with an argument showed a tray icon";
  EXPECT_EQ(findPanelix(), nullptr);

  // One running: both end, and the running one removes its icon.
  ASSERT_TRUE(launch());
  // Taken before the next start, which adds its own entry and becomes the new back() of the list.
  Process& running = processes_.back();
  Process& stopper = start("stop");
  ASSERT_TRUE(waitForExit(stopper, kWait));
  ASSERT_TRUE(waitForExit(running, kWait));
  EXPECT_EQ(exitCode(running), 0u);
  ASSERT_FALSE(g_notices.empty());
  // The icon is removed after the message loop has ended. waitForExit pumps, so the record has
  // arrived by the time the process is gone.
  EXPECT_EQ(g_notices.back().action, ULONG_PTR(NIM_DELETE));
}

TEST_F(PanelixExe, ArrowKeysPlaceAndShowTheForegroundWindow) {
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  win32::UniqueWindow target = makeTarget();
  ASSERT_TRUE(target);
  // Panelix acts on whichever window is in the foreground; without this check the keys would move
  // a stranger's window.
  ASSERT_EQ(GetForegroundWindow(), target.get()) << "the system refused the test window the foreground";
  HWND window = target.get();

  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // Rounded down for both halves: a work area 1367 wide gives 683, the right half begins 683 from
  // the left edge, and one column stays free at the right.
  const int half = (work.right - work.left) / 2;
  const int height = work.bottom - work.top;

  postHotKey(panelix, kHotKeyLeft);
  EXPECT_TRUE(PumpUntil([&] { return rectIs(window, work.left, work.top, half, height); }, kWait))
      << "Win+Left: " << describe(window);
  postHotKey(panelix, kHotKeyRight);
  EXPECT_TRUE(PumpUntil([&] { return rectIs(window, work.left + half, work.top, half, height); }, kWait))
      << "Win+Right: " << describe(window);

  // The order matters, as each step starts from the state the one before it left: normal,
  // minimised, normal, maximised, normal.
  struct Step {
    int id;
    bool minimized, maximized;
    const char* name;
  } steps[] = {
      {kHotKeyDown, true, false, "Win+Down on a normal window minimises it"},
      {kHotKeyUp, false, false, "Win+Up on a minimised window restores it"},
      {kHotKeyUp, false, true, "Win+Up on a normal window maximises it"},
      {kHotKeyDown, false, false, "Win+Down on a maximised window restores it"},
  };
  for (const Step& step : steps) {
    // Minimising a window can hand the foreground to another one, and the next key would then act
    // on that.
    ASSERT_EQ(GetForegroundWindow(), window) << "lost the foreground before: " << step.name;
    postHotKey(panelix, step.id);
    EXPECT_TRUE(PumpUntil(
        [&] {
          // Both calls return a BOOL that may be any nonzero value, so each is turned into a bool
          // before it is compared.
          return (IsIconic(window) != FALSE) == step.minimized &&
                 (IsZoomed(window) != FALSE) == step.maximized;
        },
        kWait))
        << step.name << ": " << describe(window);
  }
}

TEST_F(PanelixExe, DisabledKeysDoNothingAndTheTrayIconShowsIt) {
  FakeTaskbar taskbar;
  ASSERT_TRUE(taskbar.ready()) << "another Shell_TrayWnd is found first";
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  // launch() returns as soon as the window exists, while the icon is added a little later in
  // start().
  ASSERT_TRUE(PumpUntil([] { return !g_notices.empty(); }, kWait)) << "no tray icon added";
  // A copy, because later records may make the vector move its elements.
  const TrayNotice added = g_notices.front();
  EXPECT_EQ(added.action, ULONG_PTR(NIM_ADD));
  // The record stores the owner window in 32 bits, so the handle is cut to the same size before
  // the comparison.
  EXPECT_EQ(added.field(0), DWORD(reinterpret_cast<ULONG_PTR>(panelix)));
  EXPECT_EQ(added.field(1), kTrayIconId);
  EXPECT_EQ(added.field(2), DWORD(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(added.field(3), kTrayCallback);

  win32::UniqueWindow target = makeTarget();
  ASSERT_EQ(GetForegroundWindow(), target.get()) << "the system refused the test window the foreground";
  const RECT before = windowRect(target.get());

  postCommand(panelix, IDM_DISABLE);
  ASSERT_TRUE(PumpUntil([] { return g_notices.size() >= 2; }, kWait));
  const TrayNotice disabled = g_notices[1];
  EXPECT_EQ(disabled.action, ULONG_PTR(NIM_MODIFY));
  EXPECT_NE(disabled.look(), added.look()) << "the disabled icon looks like the enabled one";

  for (int id : {kHotKeyUp, kHotKeyDown, kHotKeyLeft, kHotKeyRight, winDigit(1), winDigit(3), winDigit(9)}) {
    postHotKey(panelix, id);
  }
  // Posted messages are handled in order: once the tray hears of the next command, the keys
  // before it have been handled.
  postCommand(panelix, IDM_DISABLE);
  ASSERT_TRUE(PumpUntil([] { return g_notices.size() >= 3; }, kWait));
  // A key's effect can trail its handling, since window changes and button presses are passed on
  // asynchronously. The pause gives a wrong one time to show up.
  PumpFor(300);
  const RECT after = windowRect(target.get());
  EXPECT_TRUE(EqualRect(&before, &after)) << "moved while disabled: " << describe(target.get());
  EXPECT_FALSE(IsIconic(target.get()));
  EXPECT_FALSE(IsZoomed(target.get()));
  EXPECT_TRUE(g_toolbarCommands.empty()) << "Win+digit pressed a button while disabled";
  EXPECT_EQ(g_notices[2].action, ULONG_PTR(NIM_MODIFY));
  EXPECT_EQ(g_notices[2].look(), added.look()) << "enabled again, but not the enabled icon";

  // Enabled again: the keys act.
  postHotKey(panelix, winDigit(3));
  // Shows that the toolbar chain works, so the empty list above was due to the disabled state.
  EXPECT_TRUE(PumpUntil([] { return !g_toolbarCommands.empty(); }, kWait));
}

TEST_F(PanelixExe, WinDigitPressesTheButtonOfTheTaskbarToolbar) {
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  // Without a taskbar toolbar (Wine's own shell has none) the key does nothing, and does no harm.
  postHotKey(panelix, winDigit(5));
  PumpFor(200);
  DWORD_PTR result = 0;
  // WM_NULL asks for nothing; an answer only proves that the message loop is still turning.
  EXPECT_TRUE(SendMessageTimeoutA(panelix, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));

  FakeTaskbar taskbar;
  ASSERT_TRUE(taskbar.ready()) << "another Shell_TrayWnd is found first";
  struct Case {
    int id;
    WPARAM button;
  } cases[] = {{winDigit(3), 2}, {winDigit(1), 0}, {winDigit(9), 8}};
  for (const Case& c : cases) {
    // Emptied for each case so that element 0 is the press of this key and not of the one before.
    g_toolbarCommands.clear();
    postHotKey(panelix, c.id);
    ASSERT_TRUE(PumpUntil([] { return !g_toolbarCommands.empty(); }, kWait)) << "id " << c.id;
    EXPECT_EQ(g_toolbarCommands[0].wParam, c.button) << "id " << c.id;
    EXPECT_EQ(g_toolbarCommands[0].lParam, reinterpret_cast<LPARAM>(taskbar.toolbar()));
  }
}

TEST_F(PanelixExe, TaskbarCreatedAddsTheIconAgainInItsState) {
  FakeTaskbar taskbar;
  ASSERT_TRUE(taskbar.ready()) << "another Shell_TrayWnd is found first";
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  ASSERT_TRUE(PumpUntil([] { return !g_notices.empty(); }, kWait));
  postCommand(panelix, IDM_DISABLE);
  ASSERT_TRUE(PumpUntil([] { return g_notices.size() >= 2; }, kWait));
  const TrayNotice disabled = g_notices[1];

  // Windows gives the same number to every program that registers this text, so it equals the one
  // Panelix got in WM_CREATE.
  const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
  ASSERT_NE(taskbarCreated, 0u);
  ASSERT_TRUE(PostMessageA(panelix, taskbarCreated, 0, 0));
  ASSERT_TRUE(PumpUntil([] { return g_notices.size() >= 3; }, kWait)) << "icon not added again";
  // A restarted shell knows no icons, so the record has to be an add; a modify would find nothing
  // to change.
  EXPECT_EQ(g_notices[2].action, ULONG_PTR(NIM_ADD));
  EXPECT_EQ(g_notices[2].field(1), kTrayIconId);
  EXPECT_EQ(g_notices[2].look(), disabled.look()) << "the icon came back without its state";

  // Quit from the menu removes the icon and ends the process with code 0.
  Process& process = processes_.back();
  // Quit posts WM_DESTROY to the main window; its handler posts the quit message with code 0,
  // which becomes the exit code.
  postCommand(panelix, IDM_QUIT);
  ASSERT_TRUE(waitForExit(process, kWait));
  EXPECT_EQ(exitCode(process), 0u);
  EXPECT_EQ(g_notices.back().action, ULONG_PTR(NIM_DELETE));
  EXPECT_EQ(g_notices.back().field(1), kTrayIconId);
}

// Travels through EnumWindows by address: the caller fills in the process, the callback the other
// two members.
struct FindDialog {
  DWORD process;
  HWND found;  // the first one
  int count;
};

BOOL CALLBACK findDialogOf(HWND window, LPARAM lParam) {
  auto* find = reinterpret_cast<FindDialog*>(lParam);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  // "#32770" is the class name Windows gives to standard dialog boxes.
  if (windowProcess(window) == find->process && std::strcmp(className, "#32770") == 0 &&
      IsWindowVisible(window)) {
    if (!find->found) find->found = window;
    ++find->count;
  }
  // Goes on after a match, so that count covers all windows and a second about box is noticed.
  return TRUE;
}

// The visible dialogs of `process`: the about box is its only one.
FindDialog findAboutBoxes(DWORD process) {
  FindDialog find{process, nullptr, 0};
  EnumWindows(findDialogOf, reinterpret_cast<LPARAM>(&find));
  return find;
}

HWND findAboutBox(DWORD process) {
  return findAboutBoxes(process).found;
}

// A missing item or a closed dialog gives an empty string, which the countdown loop below skips.
std::string itemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST_F(PanelixExe, AboutBoxCountsDownFromSixAndClosesItself) {
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  const DWORD process = processes_.back().id;
  postCommand(panelix, IDM_ABOUT);
  HWND about = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (about = findAboutBox(process)) != nullptr; }, kWait));
  // The clock starts when the box is found, slightly after its timer was set, so the time measured
  // can fall a little short of six seconds.
  const DWORD opened = GetTickCount();
  EXPECT_EQ(itemText(about, IDC_MAKER), "Corvane Software");
  EXPECT_EQ(itemText(about, IDC_VERSION), "Panelix ver. 1.04.0269.0060");
  EXPECT_NE(itemText(about, IDC_NOTICE).find("2019"), std::string::npos) << itemText(about, IDC_NOTICE);

  std::string shown;
  PumpUntil(
      [&] {
        if (!IsWindow(about)) return true;
        const std::string value = itemText(about, IDC_COUNTDOWN);
        // Polling sees each number many times, and it is added only when it changes: readings 6,
        // 6, 5, 5, 4 give "654". Comparing the last character is enough because the countdown has
        // single digits.
        if (!value.empty() && (shown.empty() || shown.back() != value.back())) shown += value;
        return false;
      },
      15000);
  const DWORD elapsed = GetTickCount() - opened;
  EXPECT_FALSE(IsWindow(about)) << "the about box stayed open";
  // There is no 0 at the end: the sixth tick brings the count to zero and closes the box instead
  // of showing it.
  EXPECT_EQ(shown, "654321");
  EXPECT_GE(elapsed, 5000u);
  EXPECT_LE(elapsed, 9000u);

  // About again while the box is open brings no second box; OK closes it at once, and
  // Panelix keeps running.
  postCommand(panelix, IDM_ABOUT);
  ASSERT_TRUE(PumpUntil([&] { return (about = findAboutBox(process)) != nullptr; }, kWait));
  postCommand(panelix, IDM_ABOUT);
  // Here running out of time is the success. The 1.5 seconds fit well within the six that the
  // first box stays open.
  EXPECT_FALSE(PumpUntil([&] { return findAboutBoxes(process).count > 1; }, 1500)) << "a second about box";
  PostMessageA(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(about); }, 3000));
  EXPECT_FALSE(hasExited(processes_.back()));
  EXPECT_EQ(findPanelix(), panelix);
}

TEST_F(PanelixExe, HelpWithoutItsFileShowsNothingAndKeepsRunning) {
  HWND panelix = launch();
  ASSERT_TRUE(panelix);
  postCommand(panelix, IDM_HELP);
  // The second command takes the path after the first load attempt, with the viewer either loaded
  // already or marked as failed.
  postCommand(panelix, IDM_HELP);
  DWORD_PTR result = 0;
  PumpFor(500);
  EXPECT_TRUE(SendMessageTimeoutA(panelix, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWait, &result))
      << "Panelix stopped answering after the help command";
  EXPECT_FALSE(hasExited(processes_.back()));
}

}  // namespace

namespace {

// The resources as the loader picks them: the menu and the about box in English and Russian
// (the platform chooses by its UI language), the icons in their sizes, and the version.
class PanelixResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded as a data file, the executable runs none of its code; only its resources can be read.
    exe_.reset(LoadLibraryExA(panelixExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(exe_) << "cannot load " << panelixExe() << " as data: error " << GetLastError();
  }

  // The pointer leads into the loaded module, so it is valid only while exe_ holds it, and it must
  // not be freed. Null when the resource is not found.
  const void* resource(LPCWSTR type, int id, WORD language) {
    HRSRC found = FindResourceExW(exe_.get(), type, MAKEINTRESOURCEW(id), language);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(exe_.get(), found);
    return loaded ? LockResource(loaded) : nullptr;
  }

  win32::UniqueModule exe_;
};

// Handles nothing, so the dialog shows just what its template holds: no texts filled in and no
// countdown.
INT_PTR CALLBACK quietDialogProc(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

std::wstring windowTextW(HWND window) {
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

TEST_F(PanelixResources, MenuAndAboutBoxInEnglishAndRussian) {
  struct Language {
    WORD id;
    // The empty third entry is the separator, which has no text and the id 0 in the commands
    // below.
    const wchar_t* items[5];
    const wchar_t* caption;
  } languages[] = {
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
       {L"&Help", L"&About", L"", L"&Disable", L"&Quit"},
       L"About"},
      {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT),
       {L"&\u0421\u043f\u0440\u0430\u0432\u043a\u0430", L"&\u041e \u0441\u0435\u0431\u0435", L"",
        L"&\u0412\u044b\u043a\u043b\u044e\u0447\u0438\u0442\u044c", L"\u0412&\u044b\u0445\u043e\u0434"},
       L"\u041e \u0441\u0435\u0431\u0435"},
  };
  const UINT commands[5] = {IDM_HELP, IDM_ABOUT, 0, IDM_DISABLE, IDM_QUIT};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.id);
    const void* menuTemplate = resource(MAKEINTRESOURCEW(4) /* RT_MENU */, IDM_TRAY, language.id);
    ASSERT_TRUE(menuTemplate);
    // Built straight from the template in memory, so the language tested is the one asked for and
    // not the one Windows would choose.
    win32::UniqueMenu menu(LoadMenuIndirectW(menuTemplate));
    ASSERT_TRUE(menu);
    // The resource's top level is only a holder; the entries are in its first submenu, the one
    // Panelix opens at the tray icon.
    HMENU popup = GetSubMenu(menu.get(), 0);
    ASSERT_TRUE(popup);
    ASSERT_EQ(GetMenuItemCount(popup), 5);
    for (int i = 0; i < 5; ++i) {
      wchar_t text[64] = {};
      GetMenuStringW(popup, UINT(i), text, 64, MF_BYPOSITION);
      EXPECT_EQ(std::wstring(text), language.items[i]) << "item " << i;
      EXPECT_EQ(GetMenuItemID(popup, i), commands[i]) << "item " << i;
    }

    const void* dialogTemplate = resource(MAKEINTRESOURCEW(5) /* RT_DIALOG */, IDD_ABOUT, language.id);
    ASSERT_TRUE(dialogTemplate);
    win32::UniqueWindow dialog(CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                          static_cast<LPCDLGTEMPLATEW>(dialogTemplate),
                                                          nullptr, quietDialogProc, 0));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(windowTextW(dialog.get()), language.caption);
    for (int id : {IDC_COUNTDOWN, IDC_MAKER, IDC_VERSION, IDC_NOTICE}) {
      EXPECT_TRUE(GetDlgItem(dialog.get(), id)) << id;
    }
    EXPECT_EQ(windowTextW(GetDlgItem(dialog.get(), IDOK)), L"&OK");
    // The size is given in dialog units, whose pixel size depends on the dialog's font.
    // MapDialogRect converts them, so no pixel count is fixed here.
    RECT units{0, 0, 190, 68}, pixels = units;
    MapDialogRect(dialog.get(), &pixels);
    RECT client{};
    GetClientRect(dialog.get(), &client);
    // A client area starts at 0,0, so its right and bottom edges are its width and height.
    EXPECT_EQ(client.right, pixels.right);
    EXPECT_EQ(client.bottom, pixels.bottom);
  }
}

TEST_F(PanelixResources, IconsInTheirSizesAndTheVersionOfTheAboutBox) {
  struct Icon {
    int id, size;
  } icons[] = {{IDI_PANELIX, 32}, {IDI_PANELIX, 16}, {IDI_PANELIX_OFF, 16}};
  for (const Icon& icon : icons) {
    win32::UniqueIcon loaded(static_cast<HICON>(
        LoadImageA(exe_.get(), MAKEINTRESOURCEA(icon.id), IMAGE_ICON, icon.size, icon.size, 0)));
    EXPECT_TRUE(loaded) << "icon " << icon.id << " at " << icon.size;
  }

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(panelixExe().c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(panelixExe().c_str(), 0, size, info.data()));
  // VerQueryValueA sets this to an address inside info, so the buffer must live as long as it is
  // read.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // Two 16-bit numbers share each value: 1 and 4 make 0x00010004, 269 and 60 make 0x010D003C.
  // Together they match the 1.04.0269.0060 of the about box.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(1 << 16 | 4));
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD(269 << 16 | 60));
}

}  // namespace

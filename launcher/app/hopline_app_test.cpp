// Drives the real Hopline.exe: starts it in a scratch folder with prepared files, finds its
// windows and controls, sends them messages, answers its dialogs and compares its files.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/win32/unique_handle.h"
#include "launcher/app/hopline_ids.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The folder of the running test program, where Hopline.exe and hopline_probe.exe are expected and
// the screenshots are put. The buffer is cut to the length the system returns.
fs::path driverFolder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
}

// Reads in binary mode, so line ends are compared as they are on disk. A file that does not exist
// reads as an empty string; tests that care about the difference ask fs::exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Polls `done` until it holds or `timeout` passes.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // The condition is tried before the clock is looked at, so one that already holds succeeds
    // whatever the timeout. The real wait can exceed the timeout by one run of the condition and
    // one sleep.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The pointer moves asynchronously under Wine: a press or a menu sent right after SetCursorPos
// can still see the old position. Returns once the pointer is there (and has settled).
bool putCursor(POINT to) {
  if (!SetCursorPos(to.x, to.y)) return false;
  const bool there = waitFor([&] {
    POINT at{};
    return GetCursorPos(&at) && at.x == to.x && at.y == to.y;
  });
  std::this_thread::sleep_for(200ms);
  return there;
}

std::string windowText(HWND window) {
  // WM_GETTEXT is sent explicitly because GetWindowText does not fetch the text of a control in
  // another process. A window that hangs or does not answer within 5 seconds gives an empty
  // string, and longer texts are cut at 4095 characters.
  char text[4096] = {};
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return text;
}

std::string className(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The top-level windows of process `pid` with class `cls` (and `title`, when given).
std::vector<HWND> topWindows(DWORD pid, const std::string& cls, const char* title = nullptr,
                             bool visibleOnly = true) {
  // Bundles the criteria and the result, because the enumeration callback gets just one LPARAM.
  struct Search {
    DWORD pid;
    std::string cls;
    const char* title;
    bool visibleOnly;
    std::vector<HWND> found;
  } search{pid, cls, title, visibleOnly, {}};
  struct Collect {
    static BOOL CALLBACK window(HWND window, LPARAM data) {
      auto* s = reinterpret_cast<Search*>(data);
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      // The title is compared last: reading it sends a message to the other process, while the
      // earlier tests are cheap and rule out most windows.
      if (owner == s->pid && className(window) == s->cls && (!s->visibleOnly || IsWindowVisible(window)) &&
          (!s->title || windowText(window) == s->title))
        s->found.push_back(window);
      // TRUE continues the enumeration, so every match is collected and not just the first.
      return TRUE;
    }
  };
  EnumWindows(Collect::window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Saves what the screen shows of `window` as a 24-bit BMP.
bool saveScreenshot(HWND window, const fs::path& path) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  win32::WindowDc screen(nullptr);
  win32::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  win32::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  {
    // The inner block ends the selection before GetDIBits runs, which requires that the bitmap is
    // not selected into a device context.
    win32::SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screen.get(), frame.left, frame.top, SRCCOPY);
  }
  // A positive height asks for rows from bottom to top, the order a BMP file stores, so the pixels
  // can be written without flipping.
  BITMAPINFOHEADER info{sizeof info, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Rows are padded to a multiple of 4 bytes. The main window's 361 pixels take 1083 bytes, which
  // become 1084.
  int stride = (width * 3 + 3) & ~3;
  std::string pixels(static_cast<size_t>(stride) * height, '\0');
  GetDIBits(memory.get(), bitmap.get(), 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof info + pixels.size()), 0,
                        0, sizeof(BITMAPFILEHEADER) + sizeof info};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  return static_cast<bool>(out);
}

// The locale's "short date long time" text for `time`, as Hopline writes it.
std::string localeTime(const SYSTEMTIME& time) {
  char date[128] = {}, clock[128] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, sizeof clock);
  return std::string(date) + " " + clock;
}

// True when `text` is the locale's date and time of some second between `from` and `to`.
bool isTimeBetween(const std::string& text, const SYSTEMTIME& from, const SYSTEMTIME& to) {
  FILETIME start, end;
  SystemTimeToFileTime(&from, &start);
  SystemTimeToFileTime(&to, &end);
  ULARGE_INTEGER t{{start.dwLowDateTime, start.dwHighDateTime}},
      last{{end.dwLowDateTime, end.dwHighDateTime}};
  // FILETIME counts 100-nanosecond units, so 10000000 is one second. The start is rounded down and
  // the end gets one second more: from 12:00:00.7 to 12:00:02.1 the texts for 12:00:00 to 12:00:03
  // are tried. Comparing formatted texts avoids parsing a format that depends on the locale.
  for (t.QuadPart -= t.QuadPart % 10000000; t.QuadPart <= last.QuadPart + 10000000; t.QuadPart += 10000000) {
    FILETIME ft{t.LowPart, t.HighPart};
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    if (localeTime(st) == text) return true;
  }
  return false;
}

std::wstring runValue() {
  wchar_t data[2048] = {};
  DWORD size = sizeof data;
  LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                L"Hopline", RRF_RT_REG_SZ, nullptr, data, &size);
  // The marker keeps an absent or unreadable value apart from one that is present but empty.
  return status == ERROR_SUCCESS ? std::wstring(data) : std::wstring(L"<none>");
}

void deleteRunValue() {
  // If the key cannot be opened for writing, nothing is deleted and nothing is reported.
  if (win32::UniqueKey key = win32::openKey(
          HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", KEY_SET_VALUE))
    RegDeleteValueW(key.get(), L"Hopline");
}

std::wstring profileValue(const fs::path& ini, const wchar_t* key) {
  wchar_t value[64] = {};
  // The full path matters: for a bare file name this function looks in the Windows folder. The
  // default marks a key that is absent.
  GetPrivateProfileStringW(L"Settings", key, L"<none>", value, 64, ini.c_str());
  return value;
}

// One run of Hopline.exe copied into a scratch folder of its own.
class HoplineTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The test's name and the process id keep the folders of different tests and of parallel runs
    // apart.
    dir_ = fs::path(temp) /
           (std::string("hopline_") + info->name() + "_" + std::to_string(GetCurrentProcessId()));
    // Clears what an earlier run with the same process id may have left, since old data files
    // would change the outcome.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(driverFolder() / "Hopline.exe", dir_ / "Hopline.exe");
  }

  void TearDown() override {
    // Reached with a live process when a test stopped early or Hopline did not end. It is
    // terminated because a running executable cannot be deleted along with its folder.
    if (process_ && WaitForSingleObject(process_.process(), 0) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "Hopline was still running at the end of the test";
      TerminateProcess(process_.process(), 1);
      WaitForSingleObject(process_.process(), 5000);
    }
    process_.reset();
    // The overload with an error code does not throw, so a file still in use does not turn the
    // clean-up into a failure.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A failed ASSERT leaves only this function, not the test that called it. Callers therefore wrap
  // start() and the other asserting helpers in ASSERT_NO_FATAL_FAILURE.
  void start() {
    std::wstring exe = (dir_ / "Hopline.exe").wstring();
    // CreateProcessW may write into its command line, so it gets a modifiable string. The quotes
    // keep a path with spaces in one piece.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               dir_.c_str(), &startup, &started))
        << GetLastError();
    process_ = win32::UniqueProcess(started);
    ASSERT_TRUE(waitFor([&] {
      // Hidden windows are included, because the main window hides itself during start-up and
      // might be missed otherwise.
      auto found = topWindows(process_.id(), "TForm1", nullptr, false);
      if (found.empty()) return false;
      main_ = found.front();
      return true;
    })) << "no main window";
    // Start-up is over when the tray icon (its first step) is there and the program answers
    // messages again; WaitForInputIdle can't tell, as adding the icon already waits for input.
    ASSERT_TRUE(waitFor([&] { return trayIconExists(); })) << "no tray icon with id 1";
    ASSERT_TRUE(answers()) << "Hopline does not answer";
    // FormActivate hides the main window as soon as it is first shown.
    ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(main_); })) << "the main window did not hide itself";
    // The window can turn invisible while the handler that hid it is still running; an answered
    // message shows that the program is back at its message loop.
    ASSERT_TRUE(answers()) << "Hopline does not answer";
    struct Collect {
      static BOOL CALLBACK child(HWND child, LPARAM data) {
        (*reinterpret_cast<std::map<int, HWND>*>(data))[GetDlgCtrlID(child)] = child;
        return TRUE;
      }
    };
    // The enumeration goes through all levels, so controls on the tab sheets are found too. It
    // runs once per start, so controls made later are not in the map. A second start() replaces
    // the handles of the first run id by id.
    EnumChildWindows(main_, Collect::child, reinterpret_cast<LPARAM>(&controls_));
  }

  bool trayIconExists() {
    // The shell lets the icon's tip be set only while the icon is there.
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    // The shell knows an icon by its window and id, which lets this process ask about an icon that
    // Hopline added.
    icon.hWnd = main_;
    icon.uID = HOPLINE_TRAY_ID;
    icon.uFlags = NIF_TIP;
    lstrcpyW(icon.szTip, L"Hopline");
    return Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
  }
  // WM_NULL has no effect, so a reply proves just that the window's thread is handling messages.
  // Up to 15 seconds are allowed.
  bool answers() { return SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 15000, nullptr) != 0; }

  HWND control(int id) {
    // An unknown id yields null and is reported here, while the test goes on with the null handle.
    HWND found = controls_[id];
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
  }

  // A click that opens nothing modal: returns when the handler has run.
  void click(int id) {
    HWND button = control(id);
    // Goes to the button's parent, the tab sheet for most buttons, as a real click would, so the
    // forwarding from sheet to form is exercised too.
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  // A click whose handler opens a modal dialog: returns at once.
  void clickLater(int id) {
    HWND button = control(id);
    // Sending would block until the dialog closes, and the test could then never answer it.
    PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  // Without a control handle in lParam this counts as a menu choice. The call returns when the
  // command has been handled.
  void menuCommand(int id) { SendMessageA(main_, WM_COMMAND, id, 0); }

  std::string text(int id) { return windowText(control(id)); }
  void setText(int id, const std::string& value) {
    SendMessageA(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  }
  bool enabled(int id) { return IsWindowEnabled(control(id)) != FALSE; }

  std::vector<std::string> listItems(int id) {
    std::vector<std::string> items;
    HWND list = control(id);
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // Wide: Wine marshals only the first character of LB_GETTEXTA between processes.
      wchar_t item[1024] = {};
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
      // Back to the ANSI code page, because the expected values are narrow strings.
      char ansi[2048] = {};
      WideCharToMultiByte(CP_ACP, 0, item, -1, ansi, sizeof ansi, nullptr, nullptr);
      items.push_back(ansi);
    }
    return items;
  }
  // -1 (LB_ERR) when nothing is selected.
  int selection(int id) { return static_cast<int>(SendMessageA(control(id), LB_GETCURSEL, 0, 0)); }
  // Selecting by message sends no LBN_SELCHANGE, so only the selection itself changes.
  void select(int id, int index) { SendMessageA(control(id), LB_SETCURSEL, index, 0); }

  // Waits for a dialog (class "#32770") of Hopline's titled `title`.
  HWND waitDialog(const char* title) {
    // Stays null if no such dialog shows up within the default 10 seconds; callers have to check
    // for that.
    HWND dialog = nullptr;
    waitFor([&] {
      auto found = topWindows(process_.id(), "#32770", title);
      if (found.empty()) return false;
      dialog = found.front();
      return true;
    });
    return dialog;
  }
  void waitDialogGone(HWND dialog) {
    // Either state counts as gone, since a dialog may be hidden before it is destroyed.
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }))
        << "dialog stays open";
  }

  // Answers the open dialog with `path`, or cancels it when `path` is empty.
  void answerOpenDialog(const std::string& path) {
    HWND dialog = waitDialog("Open");
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    if (path.empty()) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    } else {
      HWND name = GetDlgItem(dialog, 0x47C);  // cmb13, the file name box
      // The second id is tried when the dialog has no control with the first.
      if (!name) name = GetDlgItem(dialog, 0x480);
      ASSERT_NE(name, nullptr);
      SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
    waitDialogGone(dialog);
  }

  // Answers an input box after checking its prompt and default text; nothing cancels it.
  void answerInputBox(const std::string& prompt, const std::string& defaultText,
                      const std::optional<std::string>& answer) {
    HWND dialog = waitDialog("Hopline");
    ASSERT_NE(dialog, nullptr) << "no input box for " << prompt;
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_INPUT_PROMPT)), prompt);
    HWND edit = GetDlgItem(dialog, IDC_INPUT_VALUE);
    EXPECT_EQ(windowText(edit), defaultText);
    // An empty string is an answer too: it presses OK on an emptied field, whereas nullopt presses
    // Cancel.
    if (answer) {
      SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer->c_str()));
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    waitDialogGone(dialog);
  }

  // Answers a message box of Hopline's and returns its text.
  std::string answerMessageBox() {
    HWND box = waitDialog("Hopline");
    // Returned as text, so that the caller's comparison fails and shows the reason.
    if (!box) return "<no message box>";
    std::string message;
    struct Collect {
      static BOOL CALLBACK text(HWND child, LPARAM data) {
        // The message is in a Static child, and an icon is a Static as well, so the texts of all
        // of them are joined.
        if (className(child) == "Static") *reinterpret_cast<std::string*>(data) += windowText(child);
        return TRUE;
      }
    };
    EnumChildWindows(box, Collect::text, reinterpret_cast<LPARAM>(&message));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    waitDialogGone(box);
    return message;
  }

  void exitAndWait() {
    // Posted, so that the test waits on the process with a time limit and not on the reply of a
    // program that is closing.
    PostMessageA(main_, WM_COMMAND, ID_EXIT1, 0);
    ASSERT_EQ(WaitForSingleObject(process_.process(), 15000), WAIT_OBJECT_0) << "Hopline did not end";
    // Starts at 1, so a failed query cannot pass for a clean exit.
    DWORD code = 1;
    GetExitCodeProcess(process_.process(), &code);
    EXPECT_EQ(code, 0u);
  }

  fs::path dir_;
  win32::UniqueProcess process_;
  // Set by start() and owned by Hopline; the handle goes stale when the process ends.
  HWND main_ = nullptr;
  std::map<int, HWND> controls_;
};

// Each entry takes three lines: the name in brackets, the file and its parameters. The third line
// is there even when empty, as for Doom and Tetris.
const std::string kGames =
    "[Doom]\r\nC:\\Games\\Doom\\doom.exe\r\n\r\n"
    "[Quake]\r\nD:\\Quake\\quake.exe\r\n-game ctf\r\n"
    "[Tetris]\r\nC:\\tetris.lnk\r\n\r\n";

// Takes both lists through change, browse, delete and add in a single run and compares the files
// written at exit. Each step works on the list the previous one left, so the indexes depend on the
// order.
TEST_F(HoplineTest, ListsLoadEditAndSaveByteForByte) {
  writeFile(dir_ / "Games.dat", kGames);
  // No Programms.dat: an empty list, written as an empty file at closing.
  ASSERT_NO_FATAL_FAILURE(start());

  EXPECT_EQ(listItems(ID_LISTBOX1), (std::vector<std::string>{"Doom", "Quake", "Tetris"}));
  EXPECT_TRUE(listItems(ID_LISTBOX2).empty());
  // The edit fields and their buttons on both tabs are disabled until an entry is being changed.
  for (int id : {ID_EDIT1, ID_EDIT2, ID_EDIT3, ID_BUTTON4, ID_BUTTON10, ID_EDIT4, ID_BUTTON9, ID_BUTTON11})
    EXPECT_FALSE(enabled(id)) << "control " << id << " starts disabled";

  // Change and OK rewrite the entry.
  select(ID_LISTBOX1, 1);
  click(ID_BUTTON1);
  EXPECT_EQ(text(ID_EDIT1), "Quake");
  EXPECT_EQ(text(ID_EDIT2), "D:\\Quake\\quake.exe");
  EXPECT_EQ(text(ID_EDIT3), "-game ctf");
  for (int id : {ID_EDIT1, ID_EDIT2, ID_EDIT3, ID_BUTTON4, ID_BUTTON10}) EXPECT_TRUE(enabled(id));
  setText(ID_EDIT1, "Quake III");
  setText(ID_EDIT3, "");
  click(ID_BUTTON4);
  EXPECT_EQ(listItems(ID_LISTBOX1), (std::vector<std::string>{"Doom", "Quake III", "Tetris"}));
  // OK ends the editing: the fields are emptied and disabled again.
  EXPECT_FALSE(enabled(ID_EDIT1));
  EXPECT_EQ(text(ID_EDIT1), "");

  // "..." puts the chosen path into the file field.
  select(ID_LISTBOX1, 2);
  click(ID_BUTTON1);
  // The handler stays inside the modal open dialog, so the click must be posted.
  clickLater(ID_BUTTON10);
  ASSERT_NO_FATAL_FAILURE(answerOpenDialog("C:\\Games\\tetris.exe"));
  EXPECT_EQ(text(ID_EDIT2), "C:\\Games\\tetris.exe");
  click(ID_BUTTON4);

  // Delete selects the entry that moved into place; the last one leaves no selection.
  select(ID_LISTBOX1, 0);
  click(ID_BUTTON3);
  EXPECT_EQ(listItems(ID_LISTBOX1), (std::vector<std::string>{"Quake III", "Tetris"}));
  EXPECT_EQ(selection(ID_LISTBOX1), 0);

  // Add on "Programms": the open dialog, then the name and parameters boxes.
  clickLater(ID_BUTTON5);
  ASSERT_NO_FATAL_FAILURE(answerOpenDialog("C:\\Tools\\Far Manager\\far.exe"));
  // Cancelling the name box does not cancel the addition. The box returns its default, the file
  // name, and the parameters are asked for next.
  ASSERT_NO_FATAL_FAILURE(answerInputBox("Input name of programm:", "far.exe", std::nullopt));
  ASSERT_NO_FATAL_FAILURE(answerInputBox("Input parameters of programm:", "", std::string("/w C:\\")));
  clickLater(ID_BUTTON5);
  ASSERT_NO_FATAL_FAILURE(answerOpenDialog("C:\\x.exe"));
  ASSERT_NO_FATAL_FAILURE(answerInputBox("Input name of programm:", "x.exe", std::string("Ex")));
  // Here the cancelled box returns its empty default, so "Ex" is added without parameters.
  ASSERT_NO_FATAL_FAILURE(answerInputBox("Input parameters of programm:", "", std::nullopt));
  clickLater(ID_BUTTON5);
  ASSERT_NO_FATAL_FAILURE(answerOpenDialog(""));  // cancelled: nothing is added
  EXPECT_EQ(listItems(ID_LISTBOX2), (std::vector<std::string>{"far.exe", "Ex"}));

  // OK with an emptied file field deletes the entry.
  select(ID_LISTBOX2, 1);
  click(ID_BUTTON7);
  setText(ID_EDIT5, "");
  click(ID_BUTTON9);
  EXPECT_EQ(listItems(ID_LISTBOX2), (std::vector<std::string>{"far.exe"}));

  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  // Doom was deleted, Quake III lost its parameters and keeps an empty third line, and Tetris has
  // the path chosen in the dialog.
  EXPECT_EQ(readFile(dir_ / "Games.dat"),
            "[Quake III]\r\nD:\\Quake\\quake.exe\r\n\r\n[Tetris]\r\nC:\\Games\\tetris.exe\r\n\r\n");
  EXPECT_EQ(readFile(dir_ / "Programms.dat"), "[far.exe]\r\nC:\\Tools\\Far Manager\\far.exe\r\n/w C:\\\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "Log.log")) << "nothing is logged without the setting";
  EXPECT_FALSE(fs::exists(dir_ / "Games.dat.~tmp"));
}

// Loading and saving without an edit must not change a byte, neither for a filled list nor for an
// empty one.
TEST_F(HoplineTest, UnchangedListsAreWrittenBackUnchanged) {
  writeFile(dir_ / "Games.dat", kGames);
  writeFile(dir_ / "Programms.dat", "");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  EXPECT_EQ(readFile(dir_ / "Games.dat"), kGames);
  EXPECT_EQ(readFile(dir_ / "Programms.dat"), "");
}

// Starts entries through the menu commands and lets a probe program report, through a file, the
// folder and parameters it was started with.
TEST_F(HoplineTest, MenuStartsTheFirstTenEntriesInTheirFolders) {
  fs::create_directories(dir_ / "Tools");
  fs::copy_file(driverFolder() / "hopline_probe.exe", dir_ / "Tools" / "probe.exe");
  // A copy directly in the root of the drive covers the case of a folder that is nothing but
  // "C:\". The test needs write access there and removes the copy at its end.
  fs::path root = "C:\\hopline_probe_root.exe";
  fs::copy_file(driverFolder() / "hopline_probe.exe", root, fs::copy_options::overwrite_existing);
  fs::path out = dir_ / "probe.out";
  // Must be set before start(), because a process gets its copy of the environment when it is
  // created.
  SetEnvironmentVariableW(L"HOPLINE_PROBE_OUT", out.c_str());

  const std::string probe = (dir_ / "Tools" / "probe.exe").string();
  // 19 characters and 120 times x make 139, with a quoted part containing a space in between.
  const std::string longParams = "alpha \"beta gamma\" " + std::string(120, 'x');
  std::string programs;
  for (int i = 1; i <= 11; ++i)
    programs += "[P" + std::to_string(i) + "]\r\n" + probe + "\r\n-n " + std::to_string(i) + "\r\n";
  programs += "[Root]\r\nC:\\hopline_probe_root.exe\r\n\r\n";
  // Entry 1 carries parameters longer than 79 characters.
  programs.replace(programs.find("-n 1\r\n"), 4, longParams);
  writeFile(dir_ / "Programms.dat", programs);
  writeFile(dir_ / "Games.dat", "[RootGame]\r\nC:\\hopline_probe_root.exe\r\n-g\r\n");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(listItems(ID_LISTBOX2).size(), 12u);

  auto startAndRead = [&](int command) {
    // Deletes the previous report first, or the wait below would be satisfied by the old file.
    fs::remove(out);
    menuCommand(command);
    if (!waitFor([&] { return fs::exists(out) && fs::file_size(out) > 0; }, 15s))
      return std::wstring(L"<not started>");
    // The file is already non-empty but may still be growing, so the probe gets a moment to finish
    // writing.
    std::this_thread::sleep_for(100ms);
    std::string bytes = readFile(out);
    // The report consists of wide characters, hence the byte count divided by the size of one.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  };
  std::wstring first = startAndRead(ID_ACLICK_1);
  std::wstring probeFolder = (dir_ / "Tools").wstring();
  // The first line of the report, up to the line feed, is the working directory.
  EXPECT_EQ(first.substr(0, first.find(L'\n')), probeFolder) << "the entry's folder is its working directory";
  // Widening character by character is enough because the parameters are plain ASCII.
  EXPECT_NE(first.find(std::wstring(longParams.begin(), longParams.end())), std::wstring::npos)
      << "parameters are passed whole";
  // The command ids follow one another, so the first plus 9 is the tenth entry.
  std::wstring tenth = startAndRead(ID_ACLICK_1 + 9);
  EXPECT_NE(tenth.find(L"-n 10"), std::wstring::npos);
  std::wstring rootGame = startAndRead(ID_UCLICK_1);
  EXPECT_EQ(rootGame.substr(0, rootGame.find(L'\n')), L"C:\\") << "a file in the root runs in the root";
  EXPECT_NE(rootGame.find(L"-g"), std::wstring::npos);

  // The eleventh entry is in the menu but starts nothing.
  fs::remove(out);
  menuCommand(ID_MENU_NOTHING);
  // That something does not happen cannot be polled for, so the test waits a fixed time and then
  // looks.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(fs::exists(out));

  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  EXPECT_EQ(readFile(dir_ / "Programms.dat"), programs);
  fs::remove(root);
}

TEST_F(HoplineTest, TrayLeftPressOpensThePopupMenuRightClickDoesNot) {
  writeFile(dir_ / "Games.dat", kGames);
  ASSERT_NO_FATAL_FAILURE(start());

  EXPECT_TRUE(trayIconExists());

  // Imitates the shell's callback: wParam holds the icon id and lParam the mouse message.
  PostMessageA(main_, HOPLINE_TRAY_MESSAGE, HOPLINE_TRAY_ID, WM_RBUTTONDOWN);
  PostMessageA(main_, HOPLINE_TRAY_MESSAGE, HOPLINE_TRAY_ID, WM_RBUTTONUP);
  std::this_thread::sleep_for(700ms);
  // "#32768" is the system's window class for popup menus.
  EXPECT_TRUE(topWindows(process_.id(), "#32768").empty()) << "a right click opens nothing";

  // The menu opens at the pointer, so a known position allows an exact check of its corner below.
  ASSERT_TRUE(putCursor({200, 150}));
  // Posted because an open menu runs its own message loop, and a sent message might not return
  // until the menu closes.
  PostMessageA(main_, HOPLINE_TRAY_MESSAGE, HOPLINE_TRAY_ID, WM_LBUTTONDOWN);
  HWND menu = nullptr;
  ASSERT_TRUE(waitFor([&] {
    auto found = topWindows(process_.id(), "#32768");
    if (found.empty()) return false;
    menu = found.front();
    return true;
  })) << "a left press opens the popup menu";
  RECT placed;
  GetWindowRect(menu, &placed);
  EXPECT_EQ(placed.left, 200) << "the menu opens at the cursor";
  EXPECT_EQ(placed.top, 150);
  saveScreenshot(menu, driverFolder() / "hopline_tray_menu.bmp");
  PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(waitFor([&] { return topWindows(process_.id(), "#32768").empty(); })) << "menu stays open";

  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  EXPECT_FALSE(trayIconExists()) << "the icon is removed at closing";
}

TEST_F(HoplineTest, CheckBoxesWriteSettingsAndTheAutorunValue) {
  // Removes a value left by an earlier run, so that the one found after start() was written by
  // this Hopline.
  deleteRunValue();
  writeFile(dir_ / "Settings.ini", "[Settings]\r\nRun=1\r\nTime=0\r\n");
  ASSERT_NO_FATAL_FAILURE(start());
  const std::wstring quoted = L"\"" + (dir_ / "Hopline.exe").wstring() + L"\"";
  EXPECT_EQ(runValue(), quoted) << "Run=1 writes the present path at every start";
  EXPECT_EQ(SendMessageA(control(ID_CHECKBOX1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(control(ID_CHECKBOX2), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // BM_CLICK makes the box toggle itself and notify its parent, as a mouse click does. Box 1 goes
  // off, on and off again in this test, and the last step also leaves the registry without the
  // value.
  SendMessageA(control(ID_CHECKBOX1), BM_CLICK, 0, 0);
  EXPECT_EQ(runValue(), L"<none>");
  EXPECT_EQ(profileValue(dir_ / "Settings.ini", L"Run"), L"0");
  SendMessageA(control(ID_CHECKBOX1), BM_CLICK, 0, 0);
  EXPECT_EQ(runValue(), quoted);
  EXPECT_EQ(profileValue(dir_ / "Settings.ini", L"Run"), L"1");
  SendMessageA(control(ID_CHECKBOX2), BM_CLICK, 0, 0);
  EXPECT_EQ(profileValue(dir_ / "Settings.ini", L"Time"), L"1");
  SendMessageA(control(ID_CHECKBOX1), BM_CLICK, 0, 0);
  EXPECT_EQ(runValue(), L"<none>");

  // Logging turned on during the run: a CLOSE line without an OPEN line.
  SYSTEMTIME before;
  // Taken just before and after the exit, the two times enclose the moment of the CLOSE line.
  GetLocalTime(&before);
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  SYSTEMTIME after;
  GetLocalTime(&after);
  std::string log = readFile(dir_ / "Log.log");
  // "CLOSE - " takes 8 characters and the two line ends take 4. The time text between them is
  // therefore size - 12 characters long, starting at 8.
  ASSERT_GE(log.size(), 12u) << log;
  EXPECT_EQ(log.substr(0, 8), "CLOSE - ");
  EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
  EXPECT_TRUE(isTimeBetween(log.substr(8, log.size() - 12), before, after)) << log;
}

// With no settings file, both boxes start clear, and the exit leaves neither a registry value nor
// a log.
TEST_F(HoplineTest, WithoutSettingsNothingIsCheckedLoggedOrRegistered) {
  deleteRunValue();
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(SendMessageA(control(ID_CHECKBOX1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(control(ID_CHECKBOX2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  EXPECT_EQ(runValue(), L"<none>");
  EXPECT_FALSE(fs::exists(dir_ / "Log.log"));
  EXPECT_EQ(readFile(dir_ / "Games.dat"), "");
}

TEST_F(HoplineTest, LoggedRunsLeaveOpenCloseAndAnEmptyLine) {
  writeFile(dir_ / "Settings.ini", "[Settings]\r\nTime=1\r\n");
  std::vector<std::pair<SYSTEMTIME, SYSTEMTIME>> runs;
  for (int run = 0; run < 2; ++run) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(exitAndWait());
    GetLocalTime(&after);
    runs.push_back({before, after});
    // Closes the handles of the ended process before the next round starts another one in the same
    // folder.
    process_.reset();
  }
  std::string log = readFile(dir_ / "Log.log");
  std::vector<std::string> lines;
  // Cuts the log at each CRLF. Two runs of an OPEN line, a CLOSE line and an empty line give 6
  // entries, and the second run begins at index 3.
  for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(log.substr(start, end - start));
  ASSERT_EQ(lines.size(), 6u) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  for (int run = 0; run < 2; ++run) {
    const std::string& open = lines[run * 3];
    const std::string& close = lines[run * 3 + 1];
    // The two spaces after OPEN make the prefix as long as that of CLOSE, so both times start at
    // column 8.
    EXPECT_EQ(open.substr(0, 8), "OPEN  - ");
    EXPECT_EQ(close.substr(0, 8), "CLOSE - ");
    EXPECT_TRUE(isTimeBetween(open.substr(8), runs[run].first, runs[run].second)) << open;
    EXPECT_TRUE(isTimeBetween(close.substr(8), runs[run].first, runs[run].second)) << close;
    EXPECT_EQ(lines[run * 3 + 2], "");
  }
}

TEST_F(HoplineTest, LogTabOpensAndClearsTheLog) {
  ASSERT_NO_FATAL_FAILURE(start());
  // A missing log: the error is shown and the memo keeps its text.
  setText(ID_MEMO1, "kept");
  // Posted, because the error box is modal and is answered by the next line.
  clickLater(ID_BUTTON12);
  EXPECT_NE(answerMessageBox().find("Log.log"), std::string::npos);
  EXPECT_EQ(text(ID_MEMO1), "kept");

  // The second line ends in a bare line feed; the memo is expected to show it as CRLF.
  writeFile(dir_ / "Log.log", "OPEN  - a\r\nCLOSE - b\n\r\n");
  click(ID_BUTTON12);
  EXPECT_EQ(text(ID_MEMO1), "OPEN  - a\r\nCLOSE - b\r\n\r\n");
  click(ID_BUTTON13);
  EXPECT_EQ(text(ID_MEMO1), "");
  // Clear empties the file as well as the memo but does not delete it.
  EXPECT_EQ(fs::file_size(dir_ / "Log.log"), 0u);
  fs::remove(dir_ / "Log.log");
  click(ID_BUTTON13);
  EXPECT_TRUE(fs::exists(dir_ / "Log.log")) << "Clear creates a missing log";
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
}

TEST_F(HoplineTest, SettingsShowsTheWindowAndTheAboutBoxHidesItAgain) {
  writeFile(dir_ / "Games.dat", kGames);
  writeFile(dir_ / "Programms.dat", "[Far]\r\nC:\\Far\\far.exe\r\n/w\r\n");
  writeFile(dir_ / "Log.log", "OPEN  - 12/12/2026 9:00:00 PM\r\nCLOSE - 12/12/2026 9:30:00 PM\r\n\r\n");
  ASSERT_NO_FATAL_FAILURE(start());
  menuCommand(ID_SETTINGS1);
  ASSERT_TRUE(waitFor([&] { return IsWindowVisible(main_) != FALSE; }));
  RECT client;
  GetClientRect(main_, &client);
  // Without borders the client area equals the whole window, so these are also the window's outer
  // dimensions.
  EXPECT_EQ(client.right, 361);
  EXPECT_EQ(client.bottom, 356);
  EXPECT_EQ(GetWindowLongPtrA(main_, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0) << "borderless";

  // The three tabs, as the user sees them.
  click(ID_BUTTON12);
  HWND tabs = control(ID_PAGECONTROL1);
  const char* shots[] = {"hopline_games.bmp", "hopline_programms.bmp", "hopline_log.bmp"};
  for (int tab = 0; tab < 3; ++tab) {
    // Unlike TCM_SETCURSEL, this message makes the control send TCN_SELCHANGE, so Hopline switches
    // its sheets as it would after a click on the tab.
    SendMessageA(tabs, TCM_SETCURFOCUS, tab, 0);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), tab);
    // The ids of the three sheets follow one another in tab order.
    EXPECT_TRUE(IsWindowVisible(control(ID_TABSHEET1 + tab)));
    // Forces the form and its children to repaint, since the screenshot copies whatever is on the
    // screen.
    RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(saveScreenshot(main_, driverFolder() / shots[tab]));
  }

  // "A": the about box; a click on its picture closes it, and the main window, active
  // again, hides itself.
  click(ID_BUTTON14);
  HWND about = nullptr;
  ASSERT_TRUE(waitFor([&] {
    auto found = topWindows(process_.id(), "TForm2");
    if (found.empty()) return false;
    about = found.front();
    return true;
  })) << "no about box";
  GetClientRect(about, &client);
  EXPECT_EQ(client.right, 246);
  EXPECT_EQ(client.bottom, 175);
  std::this_thread::sleep_for(300ms);
  saveScreenshot(about, driverFolder() / "hopline_about.bmp");
  EXPECT_EQ(windowText(GetDlgItem(about, ID_LABEL7)), "v1.0 [10.06.2004]");
  // Client point (100, 60) lies inside the picture, which spans x 54 to 191 and y 40 to 90. Press
  // and release must both hit it to count as a click.
  SendMessageA(about, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
  SendMessageA(about, WM_LBUTTONUP, 0, MAKELPARAM(100, 60));
  EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(about); })) << "a click on the picture closes the box";
  EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(main_); })) << "the main window hides when active again";

  // "-" hides a shown window.
  menuCommand(ID_SETTINGS1);
  ASSERT_TRUE(waitFor([&] { return IsWindowVisible(main_) != FALSE; }));
  click(ID_BUTTON8);
  EXPECT_FALSE(IsWindowVisible(main_));
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
}

// Uses real mouse input instead of messages, because the window's move loop follows the actual
// pointer and button state.
TEST_F(HoplineTest, PressingOnAFreeAreaOfATabDragsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start());
  menuCommand(ID_SETTINGS1);
  ASSERT_TRUE(waitFor([&] { return IsWindowVisible(main_) != FALSE; }));
  RECT before, sheet;
  GetWindowRect(main_, &before);
  GetWindowRect(control(ID_TABSHEET1), &sheet);
  // Right of the button row: a free area of the "Games" sheet.
  POINT from{sheet.right - 30, sheet.top + 20};
  // The press must reach a program that is ready for it: the window's move loop starts on the
  // press and follows the button, and a loop that starts after the release moves nothing and
  // keeps the program from ending.
  WaitForInputIdle(process_.process(), 5000);
  ASSERT_TRUE(putCursor(from)) << "the pointer did not reach the tab sheet";
  auto mouse = [](DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    // SendInput returns the number of events accepted, so 1 is success.
    return SendInput(1, &input, sizeof input) == 1;
  };
  ASSERT_TRUE(mouse(MOUSEEVENTF_LEFTDOWN)) << "the system refused the mouse input";
  // Gives the program time to enter its move loop before the pointer moves.
  std::this_thread::sleep_for(300ms);
  for (int step = 1; step <= 10; ++step) {
    // Ten steps of 4 and 3 pixels add up to the 40 and 30 expected of the window below.
    SetCursorPos(from.x + 4 * step, from.y + 3 * step);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;  // no relative motion: the position was set above
    SendInput(1, &move, sizeof move);
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(mouse(MOUSEEVENTF_LEFTUP));
  RECT after{};
  // Polled, because the window can reach its final place some time after the release.
  EXPECT_TRUE(waitFor([&] {
    GetWindowRect(main_, &after);
    return after.left == before.left + 40 && after.top == before.top + 30;
  })) << "moved to "
      << after.left - before.left << ", " << after.top - before.top;
  // An unchanged width shows that the window was moved and not resized.
  EXPECT_EQ(after.right - after.left, 361);
  // Should the window's move loop still run (on a loaded machine it can miss the release), it
  // would take the program's quit message for its own end and the program would never end:
  // a release and an Escape end the loop, and mean nothing to the window otherwise.
  ASSERT_TRUE(mouse(MOUSEEVENTF_LEFTUP));
  PostMessageA(main_, WM_KEYDOWN, VK_ESCAPE, 0);
  std::this_thread::sleep_for(300ms);
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
}

}  // namespace

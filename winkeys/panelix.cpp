// Panelix: a resident tray utility that adds Win+arrow and Win+digit window keys.
// One thread, one hidden window; a second start (or a start with any argument) stops the
// running instance.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "common/win32/unique_handle.h"
#include "winkeys/panelix_ids.h"
#include "winkeys/window_keys.h"

namespace {

constexpr char kClassName[] = "PanelixCLASS";
constexpr char kWindowTitle[] = "Panelix";
constexpr char kMutexName[] = "PanelixAlreadyRunning";
constexpr UINT kTrayCallbackMessage = 2025;
constexpr UINT kTrayIconId = 1001;
constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kAboutSeconds = 6;
constexpr UINT kHelpDisplayTopic = 0;  // HH_DISPLAY_TOPIC
constexpr int kHtmlHelpAOrdinal = 14;

using HtmlHelpAFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// The viewer's library as the class registration names it, else hhctrl.ocx from the search path.
HMODULE loadHelpLibrary() {
  HKEY rawKey = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0,
                    KEY_QUERY_VALUE, &rawKey) == ERROR_SUCCESS) {
    win32::UniqueKey key(rawKey);
    char value[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = MAX_PATH;  // leaves room for a terminator the stored value may lack
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      value[MAX_PATH] = '\0';
      std::string path = value;
      if (type == REG_EXPAND_SZ) {
        char expanded[MAX_PATH] = {};
        const DWORD length = ExpandEnvironmentStringsA(value, expanded, MAX_PATH);
        path = length > 0 && length <= MAX_PATH ? expanded : "";
      }
      if (!path.empty()) {
        if (HMODULE library = LoadLibraryA(path.c_str())) return library;
      }
    }
  }
  return LoadLibraryA("hhctrl.ocx");
}

// The HTML Help viewer, loaded on first use. The library is never freed: unloading it while
// a help window is open would pull the code from under that window.
class HtmlHelpViewer {
 public:
  // HtmlHelpA through the viewer; 0 when there is no viewer (no message is shown). After one
  // failed load every later call does nothing.
  HWND call(HWND owner, const char* file, UINT command, DWORD_PTR data) {
    if (failed_) return nullptr;
    if (!library_) {
      library_ = loadHelpLibrary();
      if (!library_) {
        failed_ = true;
        return nullptr;
      }
    }
    if (!entry_) {
      entry_ = reinterpret_cast<HtmlHelpAFunction>(
          reinterpret_cast<void*>(GetProcAddress(library_, MAKEINTRESOURCEA(kHtmlHelpAOrdinal))));
      if (!entry_) {
        failed_ = true;
        return nullptr;
      }
    }
    return entry_(owner, file, command, data);
  }

 private:
  HMODULE library_ = nullptr;
  HtmlHelpAFunction entry_ = nullptr;
  bool failed_ = false;
};

// The about box counts down from six and closes itself at zero. One object per opening, alive
// while DialogBoxParam runs; `openDialog` holds the box's window while it is open.
class AboutBox {
 public:
  AboutBox(HICON bigIcon, HWND& openDialog) : bigIcon_(bigIcon), openDialog_(openDialog) {}
  AboutBox(const AboutBox&) = delete;
  AboutBox& operator=(const AboutBox&) = delete;

  void run(HINSTANCE instance, HWND owner) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, dialogProc, reinterpret_cast<LPARAM>(this));
  }

 private:
  static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<AboutBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return self ? self->handleMessage(dialog, message, wParam) : FALSE;
  }

  INT_PTR handleMessage(HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
      case WM_INITDIALOG:
        open(dialog);
        return TRUE;
      case WM_TIMER:
        if (wParam != kCountdownTimer) return FALSE;
        if (--countdown_ <= 0) {
          close(dialog);
        } else {
          SetDlgItemInt(dialog, IDC_COUNTDOWN, UINT(countdown_), FALSE);
        }
        return TRUE;
      case WM_COMMAND:
      case WM_SYSKEYDOWN:
        close(dialog);
        return TRUE;
      case WM_DESTROY:
        openDialog_ = nullptr;
        return FALSE;
    }
    return FALSE;
  }

  void open(HWND dialog) {
    openDialog_ = dialog;
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    SetDlgItemTextA(dialog, IDC_MAKER, "Corvane Software");
    SetDlgItemTextA(dialog, IDC_VERSION, "Panelix ver. " PANELIX_VERSION_TEXT);
    char notice[64];
    std::snprintf(notice, sizeof notice, "Copyright (C) %d. All rights reserved.", 2019);
    SetDlgItemTextA(dialog, IDC_NOTICE, notice);
    LOGFONTA font{};
    auto dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    if (dialogFont && GetObjectA(dialogFont, sizeof font, &font) == sizeof font) {
      font.lfWeight = 900;
      font.lfHeight *= 4;
      countdownFont_.reset(CreateFontIndirectA(&font));
      if (countdownFont_) {
        SendDlgItemMessageA(dialog, IDC_COUNTDOWN, WM_SETFONT, reinterpret_cast<WPARAM>(countdownFont_.get()),
                            FALSE);
      }
    }
    countdown_ = kAboutSeconds;
    SetDlgItemInt(dialog, IDC_COUNTDOWN, UINT(countdown_), FALSE);
    SetTimer(dialog, kCountdownTimer, 1000, nullptr);
  }

  static void close(HWND dialog) {
    KillTimer(dialog, kCountdownTimer);
    EndDialog(dialog, 1);
  }

  HICON bigIcon_;
  HWND& openDialog_;
  int countdown_ = kAboutSeconds;
  win32::UniqueFont countdownFont_;  // outlives the dialog, which draws with it to the end
};

// Win+digit: the first toolbar of the taskbar's rebar presses the button. Without that chain of
// windows (another shell, or none) the key does nothing.
void pressTaskbarButton(int index) {
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  HWND rebar = tray ? FindWindowExA(tray, nullptr, "ReBarWindow32", nullptr) : nullptr;
  HWND toolbar = rebar ? FindWindowExA(rebar, nullptr, "ToolbarWindow32", nullptr) : nullptr;
  if (toolbar) PostMessageA(toolbar, WM_COMMAND, WPARAM(index), reinterpret_cast<LPARAM>(toolbar));
}

// The utility: its hidden main window, tray icon, hot keys and menu. One object lives in
// WinMain for the whole run; its main window finds it through the window's user data, set at
// WM_NCCREATE. Everything is touched only by the thread that runs the message loop.
class Panelix {
 public:
  explicit Panelix(HINSTANCE instance) : instance_(instance) {}
  Panelix(const Panelix&) = delete;
  Panelix& operator=(const Panelix&) = delete;
  // The main window is never destroyed (the process ends with it): a message that still reaches
  // it goes to the default procedure.
  ~Panelix() {
    if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  }

  // Loads the icons, creates the hidden main window (which registers the hot keys) and shows
  // the tray icon. False when the window class or the window cannot be made.
  bool start() {
    char exePath[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    helpFile_ = panelix::helpFilePath(std::string(exePath, length));

    bigIcon_.reset(loadIcon(IDI_PANELIX, 32));
    smallIcon_.reset(loadIcon(IDI_PANELIX, 16));
    disabledIcon_.reset(loadIcon(IDI_PANELIX_OFF, 16));
    trayIcon_ = smallIcon_.get();

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = bigIcon_.get();
    windowClass.hIconSm = smallIcon_.get();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExA(&windowClass)) return false;
    if (!CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this)) {
      return false;
    }
    ShowWindow(window_, SW_HIDE);
    giveTrayIcon(NIM_ADD);
    return true;
  }

  // Runs the message loop until the quit message, then removes the tray icon. Returns the
  // quit message's exit code, or 1 when the loop failed.
  int runUntilQuit() {
    MSG message{};
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    giveTrayIcon(NIM_DELETE);
    return got == 0 ? static_cast<int>(message.wParam) : 1;
  }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Panelix*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    }
    auto* self = reinterpret_cast<Panelix*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) come before there is an object to ask.
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE:
        taskbarCreatedMessage_ = RegisterWindowMessageA("TaskbarCreated");
        // A key another program holds is simply absent; the others still work.
        for (const auto& key : panelix::kHotKeys) {
          RegisterHotKey(window_, key.id, panelix::kModWin, key.virtualKey);
        }
        return 0;
      case WM_HOTKEY:
        onHotKey(static_cast<int>(wParam));
        return 0;
      case kTrayCallbackMessage:
        if (lParam == WM_LBUTTONDBLCLK || lParam == WM_RBUTTONUP) showTrayMenu();
        return 0;
      case WM_COMMAND:
        onCommand(LOWORD(wParam));
        return 0;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_DESTROY:
        for (const auto& key : panelix::kHotKeys) UnregisterHotKey(window_, key.id);
        PostQuitMessage(0);
        return 0;
    }
    if (taskbarCreatedMessage_ != 0 && message == taskbarCreatedMessage_) {
      giveTrayIcon(NIM_ADD);  // the shell restarted: show the icon again, in its current state
      return 0;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
  }

  void giveTrayIcon(DWORD action) {
    NOTIFYICONDATAA record{};
    // The original, shell-version-independent record: 88 bytes in a 32-bit build.
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window_;
    record.uID = kTrayIconId;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kTrayCallbackMessage;
    record.hIcon = trayIcon_;
    lstrcpynA(record.szTip, kWindowTitle, 64);
    Shell_NotifyIconA(action, &record);
  }

  void onHotKey(int id) {
    if (!enabled_) return;
    if (const auto button = panelix::taskbarButtonIndex(id)) {
      pressTaskbarButton(*button);
      return;
    }
    foregroundWindow_ = GetForegroundWindow();
    HWND window = foregroundWindow_;
    if (!IsWindow(window)) return;
    const bool minimized = IsIconic(window) != FALSE;
    const auto show = panelix::showCommandFor(id, minimized, IsZoomed(window) != FALSE);
    if (show != panelix::ShowCommand::None) {
      ShowWindowAsync(window, static_cast<int>(show));
      return;
    }
    if (minimized) return;
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
    const auto place = panelix::halfPlacementFor(
        id, minimized, panelix::WorkArea{work.left, work.top, work.right, work.bottom});
    if (!place) return;
    SetWindowPos(window, nullptr, place->x, place->y, place->width, place->height,
                 SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
  }

  void showTrayMenu() {
    win32::UniqueMenu menu(LoadMenuA(instance_, MAKEINTRESOURCEA(IDM_TRAY)));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu.get(), 0);
    if (!popup) return;
    CheckMenuItem(popup, IDM_DISABLE, MF_BYCOMMAND | (enabled_ ? MF_UNCHECKED : MF_CHECKED));
    SetForegroundWindow(window_);
    POINT cursor{};
    GetCursorPos(&cursor);
    TrackPopupMenu(popup, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, window_, nullptr);
    // Lets the menu close properly when the user clicks elsewhere.
    PostMessageA(window_, WM_NULL, 0, 0);
  }

  void onCommand(int command) {
    switch (command) {
      case IDM_ABOUT:
        runAboutBox();
        break;
      case IDM_QUIT:
        PostMessageA(window_, WM_DESTROY, 0, 0);
        break;
      case IDM_HELP:
        help_.call(nullptr, helpFile_.c_str(), kHelpDisplayTopic, 0);
        break;
      case IDM_DISABLE:
        toggleEnabled();
        break;
    }
  }

  void runAboutBox() {
    if (aboutBox_) {  // already open: a second one would only stack countdowns
      SetForegroundWindow(aboutBox_);
      return;
    }
    AboutBox(bigIcon_.get(), aboutBox_).run(instance_, window_);
  }

  void toggleEnabled() {
    enabled_ = !enabled_;
    trayIcon_ = enabled_ ? smallIcon_.get() : disabledIcon_.get();
    giveTrayIcon(NIM_MODIFY);
  }

  HICON loadIcon(int id, int size) const {
    return static_cast<HICON>(
        LoadImageA(instance_, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  std::string helpFile_;
  win32::UniqueIcon bigIcon_;
  win32::UniqueIcon smallIcon_;
  win32::UniqueIcon disabledIcon_;
  HICON trayIcon_ = nullptr;  // the icon last given to the tray: smallIcon_ or disabledIcon_
  bool enabled_ = true;       // hot keys act only while set; every start begins enabled
  UINT taskbarCreatedMessage_ = 0;
  HWND foregroundWindow_ = nullptr;  // the window the last window key acted on
  HWND aboutBox_ = nullptr;          // the about box while it is open
  HtmlHelpViewer help_;
};

bool hasArgument(const char* commandTail) {
  for (const char* c = commandTail; c && *c; ++c) {
    if (*c != ' ' && *c != '\t') return true;
  }
  return false;
}

// Stops a running instance, if there is one.
void stopRunningInstance() {
  if (HWND running = FindWindowA(kClassName, kWindowTitle)) {
    SendMessageA(running, WM_DESTROY, 0, 0);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int) {
  if (hasArgument(commandTail)) {
    stopRunningInstance();
    return 0;
  }
  // The single-instance mutex is the one thing other processes see; it is held from here to
  // the end of the message loop.
  win32::UniqueKernelHandle mutex(CreateMutexA(nullptr, TRUE, kMutexName));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    mutex.reset();
    stopRunningInstance();
    return 0;
  }

  Panelix panelix(instance);
  if (!panelix.start()) return 1;
  const int exitCode = panelix.runUntilQuit();
  ReleaseMutex(mutex.get());
  return exitCode;
}

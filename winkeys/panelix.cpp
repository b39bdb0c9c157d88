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

// Process-wide state; touched only by the thread that runs the message loop.
HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
std::string g_helpFile;
win32::UniqueIcon g_bigIcon;
win32::UniqueIcon g_smallIcon;
win32::UniqueIcon g_disabledIcon;
HICON g_trayIcon = nullptr;
bool g_enabled = true;
UINT g_taskbarCreatedMessage = 0;
HWND g_foregroundWindow = nullptr;
HWND g_aboutBox = nullptr;

// The HTML Help viewer, loaded on first use. The library stays loaded until the process ends:
// unloading it while a help window is open would pull the code from under that window.
struct HtmlHelpViewer {
  HMODULE library = nullptr;
  HtmlHelpAFunction entry = nullptr;
  bool failed = false;
} g_help;

void giveTrayIcon(DWORD action) {
  NOTIFYICONDATAA record{};
  // The original, shell-version-independent record: 88 bytes in a 32-bit build.
  record.cbSize = NOTIFYICONDATAA_V1_SIZE;
  record.hWnd = g_mainWindow;
  record.uID = kTrayIconId;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = g_trayIcon;
  lstrcpynA(record.szTip, kWindowTitle, 64);
  Shell_NotifyIconA(action, &record);
}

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

// HtmlHelpA through the lazily loaded viewer; 0 when there is no viewer (no message is shown).
HWND callHtmlHelp(HWND owner, const char* file, UINT command, DWORD_PTR data) {
  if (g_help.failed) return nullptr;
  if (!g_help.library) {
    g_help.library = loadHelpLibrary();
    if (!g_help.library) {
      g_help.failed = true;
      return nullptr;
    }
  }
  if (!g_help.entry) {
    g_help.entry = reinterpret_cast<HtmlHelpAFunction>(
        reinterpret_cast<void*>(GetProcAddress(g_help.library, MAKEINTRESOURCEA(kHtmlHelpAOrdinal))));
    if (!g_help.entry) {
      g_help.failed = true;
      return nullptr;
    }
  }
  return g_help.entry(owner, file, command, data);
}

// Win+digit: the first toolbar of the taskbar's rebar presses the button. Without that chain of
// windows (another shell, or none) the key does nothing.
void pressTaskbarButton(int index) {
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  HWND rebar = tray ? FindWindowExA(tray, nullptr, "ReBarWindow32", nullptr) : nullptr;
  HWND toolbar = rebar ? FindWindowExA(rebar, nullptr, "ToolbarWindow32", nullptr) : nullptr;
  if (toolbar) PostMessageA(toolbar, WM_COMMAND, WPARAM(index), reinterpret_cast<LPARAM>(toolbar));
}

void onHotKey(int id) {
  if (!g_enabled) return;
  if (const auto button = panelix::taskbarButtonIndex(id)) {
    pressTaskbarButton(*button);
    return;
  }
  g_foregroundWindow = GetForegroundWindow();
  HWND window = g_foregroundWindow;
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

// The about box counts down from six and closes itself at zero.
struct AboutBox {
  int countdown = kAboutSeconds;
  win32::UniqueFont countdownFont;
};

void closeAboutBox(HWND dialog) {
  KillTimer(dialog, kCountdownTimer);
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* about = reinterpret_cast<AboutBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      about = reinterpret_cast<AboutBox*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      g_aboutBox = dialog;
      SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_bigIcon.get()));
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
        about->countdownFont.reset(CreateFontIndirectA(&font));
        if (about->countdownFont) {
          SendDlgItemMessageA(dialog, IDC_COUNTDOWN, WM_SETFONT,
                              reinterpret_cast<WPARAM>(about->countdownFont.get()), FALSE);
        }
      }
      about->countdown = kAboutSeconds;
      SetDlgItemInt(dialog, IDC_COUNTDOWN, UINT(about->countdown), FALSE);
      SetTimer(dialog, kCountdownTimer, 1000, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam != kCountdownTimer || !about) return FALSE;
      if (--about->countdown <= 0) {
        closeAboutBox(dialog);
      } else {
        SetDlgItemInt(dialog, IDC_COUNTDOWN, UINT(about->countdown), FALSE);
      }
      return TRUE;
    case WM_COMMAND:
    case WM_SYSKEYDOWN:
      closeAboutBox(dialog);
      return TRUE;
    case WM_DESTROY:
      g_aboutBox = nullptr;
      return FALSE;
  }
  return FALSE;
}

void runAboutBox() {
  if (g_aboutBox) {  // already open: a second one would only stack countdowns
    SetForegroundWindow(g_aboutBox);
    return;
  }
  AboutBox about;
  DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_ABOUT), g_mainWindow, aboutProc,
                  reinterpret_cast<LPARAM>(&about));
}

void toggleEnabled() {
  g_enabled = !g_enabled;
  g_trayIcon = g_enabled ? g_smallIcon.get() : g_disabledIcon.get();
  giveTrayIcon(NIM_MODIFY);
}

void showTrayMenu(HWND window) {
  win32::UniqueMenu menu(LoadMenuA(g_instance, MAKEINTRESOURCEA(IDM_TRAY)));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu.get(), 0);
  if (!popup) return;
  CheckMenuItem(popup, IDM_DISABLE, MF_BYCOMMAND | (g_enabled ? MF_UNCHECKED : MF_CHECKED));
  SetForegroundWindow(window);
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenu(popup, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
  // Lets the menu close properly when the user clicks elsewhere.
  PostMessageA(window, WM_NULL, 0, 0);
}

void onCommand(HWND window, int command) {
  switch (command) {
    case IDM_ABOUT:
      runAboutBox();
      break;
    case IDM_QUIT:
      PostMessageA(window, WM_DESTROY, 0, 0);
      break;
    case IDM_HELP:
      callHtmlHelp(nullptr, g_helpFile.c_str(), kHelpDisplayTopic, 0);
      break;
    case IDM_DISABLE:
      toggleEnabled();
      break;
  }
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
      // A key another program holds is simply absent; the others still work.
      for (const auto& key : panelix::kHotKeys) {
        RegisterHotKey(window, key.id, panelix::kModWin, key.virtualKey);
      }
      return 0;
    case WM_HOTKEY:
      onHotKey(static_cast<int>(wParam));
      return 0;
    case kTrayCallbackMessage:
      if (lParam == WM_LBUTTONDBLCLK || lParam == WM_RBUTTONUP) showTrayMenu(window);
      return 0;
    case WM_COMMAND:
      onCommand(window, LOWORD(wParam));
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_DESTROY:
      for (const auto& key : panelix::kHotKeys) UnregisterHotKey(window, key.id);
      PostQuitMessage(0);
      return 0;
  }
  if (g_taskbarCreatedMessage != 0 && message == g_taskbarCreatedMessage) {
    giveTrayIcon(NIM_ADD);  // the shell restarted: show the icon again, in its current state
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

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

HICON loadIcon(int id, int size) {
  return static_cast<HICON>(
      LoadImageA(g_instance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int) {
  g_instance = instance;
  if (hasArgument(commandTail)) {
    stopRunningInstance();
    return 0;
  }
  win32::UniqueKernelHandle mutex(CreateMutexA(nullptr, TRUE, kMutexName));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    mutex.reset();
    stopRunningInstance();
    return 0;
  }

  char exePath[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, exePath, MAX_PATH);
  g_helpFile = panelix::helpFilePath(std::string(exePath, length));

  g_bigIcon.reset(loadIcon(IDI_PANELIX, 32));
  g_smallIcon.reset(loadIcon(IDI_PANELIX, 16));
  g_disabledIcon.reset(loadIcon(IDI_PANELIX_OFF, 16));
  g_trayIcon = g_smallIcon.get();

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = g_bigIcon.get();
  windowClass.hIconSm = g_smallIcon.get();
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExA(&windowClass)) return 1;
  g_mainWindow =
      CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!g_mainWindow) return 1;
  ShowWindow(g_mainWindow, SW_HIDE);
  giveTrayIcon(NIM_ADD);

  MSG message{};
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  giveTrayIcon(NIM_DELETE);
  ReleaseMutex(mutex.get());
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}

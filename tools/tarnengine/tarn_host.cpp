// TarnHst.exe, a stand-in for the mouse engine: it keeps the shared settings block, answers
// the configuration program's messages and counts the mouse's travel and the time in use,
// so that the configuration program can be tried and tested without the real engine.
#include <windows.h>

#include <cmath>
#include <string>

#include "common/win32/unique_handle.h"
#include "mousecfg/core/shared_info.h"
#include "tools/tarnengine/engine_protocol.h"

namespace {

using tarn::SharedInfoView;
namespace field = tarn::field;
namespace standin = tarn::standin;

// wWinMain maps the shared block, points g_info at it and only then creates the hidden window,
// because engineProc writes through g_info without a null check. From then on one message loop
// drives everything: incoming messages bump counters or fill the reply text, and a one-second
// timer adds to the time and distance totals. The window handle stored in the block is what a
// later start tests to see whether an engine is already running.
SharedInfoView* g_info = nullptr;
POINT g_lastCursor{};

// Settings of a fresh installation.
void writeDefaults(SharedInfoView& info) {
  info.setU32(field::trayClickAction, 0);
  info.setU32(field::gsActivateButton, 0x10);
  info.setU32(field::gsEdgeBrake, tarn::encodeEdgeBrake(100));
  info.setU32(field::gsBrakeKey, 0x11);
  info.setU32(field::gsSpeed, tarn::encodeSpeed(100));
  info.setU32(field::gsControlType, 0);
  info.setFlag(field::gsEnabled, true);
  info.setFlag(field::gsChangeCursor, true);
  info.setFlag(field::afEnabled, false);
  info.setU32(field::afFoldDelay, 2000);
  info.setU32(field::afRestoreDelay, 500);
  info.setU32(field::gsOffKey, 0x12);
  info.setU32(field::gsBrowserSpeed, tarn::encodeBrowserSpeed(100));
  info.setFlag(field::trayIcon, true);
  info.setFlag(field::splashAtStart, true);
}

// The program name of a process: its executable's file name, in the ANSI code page.
std::string programName(DWORD processId) {
  win32::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  wchar_t path[MAX_PATH];
  // In: the buffer's size in characters. Out: the length written without its terminator, which is
  // why the string below takes it as it is.
  DWORD length = MAX_PATH;
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
  std::wstring name(path, length);
  if (auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
  char ansi[MAX_PATH * 2];
  int bytes =
      WideCharToMultiByte(CP_ACP, 0, name.c_str(), int(name.size()), ansi, sizeof ansi, nullptr, nullptr);
  return std::string(ansi, bytes > 0 ? bytes : 0);
}

// A plain read, add and write without a lock: engineProc, the one caller, runs on the thread that
// owns the window.
void bump(std::size_t offset) {
  g_info->setU32(offset, g_info->u32(offset) + 1);
}

LRESULT CALLBACK engineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case tarn::kMsgQueryProgram:
      bump(standin::kOffsetQueryProgramCount);
      // The reply is in the block before the procedure returns, so a sender that waits for the
      // result can read it at once. An unknown process gives an empty reply.
      g_info->setReplyText(programName(DWORD(lParam)));
      return 0;
    case tarn::kMsgSettingsChanged:
      bump(standin::kOffsetSettingsChangedCount);
      return 0;
    case tarn::kMsgPatternsChanged:
      bump(standin::kOffsetPatternsChangedCount);
      g_info->setU32(standin::kOffsetPatternsChangedLast, std::uint32_t(lParam));
      return 0;
    case WM_TIMER: {
      g_info->setU64(field::statTimeInUse, g_info->u64(field::statTimeInUse) + 1000);
      POINT cursor;
      if (GetCursorPos(&cursor)) {
        // About a quarter millimetre per pixel: ten counter units.
        double pixels = std::hypot(double(cursor.x - g_lastCursor.x), double(cursor.y - g_lastCursor.y));
        // Straight-line distance since the last reading, fraction dropped: a move of 3 across and
        // 4 down is 5 pixels and adds 50.
        g_info->setU64(field::statTotalDistance,
                       g_info->u64(field::statTotalDistance) + std::uint64_t(pixels * 10));
        g_lastCursor = cursor;
      }
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  std::wstring name(tarn::kSharedInfoName, tarn::kSharedInfoName + sizeof tarn::kSharedInfoName - 1);
  win32::UniqueKernelHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                       standin::kMappingSize, name.c_str()));
  if (!mapping) return 1;
  // Read before any other API call can replace the last error: opening an existing mapping
  // succeeds and reports itself only here.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  win32::UniqueMappedView view(
      MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, standin::kMappingSize));
  if (!view) return 1;
  SharedInfoView info(view.get());
  g_info = &info;
  HWND running = win32::windowFromField(info.u32(field::engineWindow));
  // IsWindow lets a start go on when the block still holds the handle of an engine that ended
  // without clearing it.
  if (existed && info.u32(field::engineWindow) != 0 && IsWindow(running)) return 0;  // one engine at a time
  if (!existed) writeDefaults(info);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = engineProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = standin::kWindowClass;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, standin::kWindowClass, L"Tarnwick PRO", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                nullptr, instance, nullptr);
  if (!window) return 1;
  // Read before the timer starts, so that the first tick does not count the way from 0,0.
  GetCursorPos(&g_lastCursor);
  SetTimer(window, 1, 1000, nullptr);
  info.setU32(field::engineWindow, win32::fieldFromWindow(window));

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The block outlives this process while another one has it open, so the handle is cleared.
  info.setU32(field::engineWindow, 0);
  return 0;
}

#pragma once

// Drives TarnCfg.exe and the stand-in engine from outside, as a user would: starts the
// programs, finds their windows, sets controls through window messages and reads the shared
// block and the registry back.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "common/win32/unique_handle.h"
#include "mousecfg/core/shared_info.h"

namespace tarn::testing {

// The folder of this test, where TarnCfg.exe, TarnHst.exe and Tarn.dll are built.
std::wstring binFolder();

class Process {
 public:
  Process() = default;
  explicit Process(win32::UniqueProcess started) : started_(std::move(started)) {}
  DWORD id() const { return started_.id(); }
  HANDLE handle() const { return started_.process(); }
  explicit operator bool() const { return bool(started_); }
  // True when the process has ended within `milliseconds`.
  bool waitForExit(DWORD milliseconds) const;
  void kill() const;

 private:
  win32::UniqueProcess started_;
};

Process start(const std::wstring& program, const std::wstring& arguments = L"");

// Polls `condition` every 50 ms, pumping this thread's messages, for up to `milliseconds`.
bool waitFor(const std::function<bool()>& condition, DWORD milliseconds = 10000);

// A visible top-level window of process `processId` with this exact title.
HWND findWindow(DWORD processId, const std::wstring& title, DWORD milliseconds = 10000);

// The shared block, mapped while the object lives; empty when there is no block.
class Block {
 public:
  Block();
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  explicit operator bool() const { return bool(view_); }
  SharedInfoView info() const { return SharedInfoView(view_.get()); }
  HWND engineWindow() const;

 private:
  win32::UniqueKernelHandle mapping_;
  win32::UniqueMappedView view_;
};

// Ends any engine that runs, and waits until it has gone.
void stopEngine();

std::wstring windowText(HWND window);
HWND control(HWND dialog, int id);
void click(HWND dialog, int id);                // BN_CLICKED from the button, sent
void postClick(HWND dialog, int id);            // the same, posted (for buttons that open modal dialogs)
void setChecked(HWND dialog, int id, bool on);  // sets the box and tells the dialog
void selectByValue(HWND dialog, int id, LPARAM value);  // drop-down item carrying `value`
std::optional<LPARAM> selectedValue(HWND dialog, int id);

// A rectangle that `message` writes through its lParam, read from the window's process.
RECT remoteRect(HWND window, UINT message, WPARAM wParam);
// A left click in the middle of `area` (client coordinates of `window`).
void clickAt(HWND window, const RECT& area);

// The visible page of the status window.
HWND visiblePage(HWND status);
// Selects tab `index` with the notifications a click sends.
void selectTab(HWND status, int index);

// Registry.
std::optional<std::wstring> readString(HKEY root, const wchar_t* path, const wchar_t* name);
std::optional<DWORD> readDword(HKEY root, const wchar_t* path, const wchar_t* name);
void deleteSettings();

}  // namespace tarn::testing

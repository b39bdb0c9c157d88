/*
 * Operates the program under test from another process. Tests start a Process, wait for its
 * windows with findWindow, press controls through window messages and then look at the Block or
 * the registry for the effect. Waiting is done by polling in waitFor, which also serves the
 * messages of the calling thread. Failures are reported as empty values, null handles or false,
 * and the calling test has to check them.
 */
#include "mousecfg/tests/driver.h"

#include <commctrl.h>

#include <vector>

namespace tarn::testing {

std::wstring binFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  // The trailing separator is kept, so callers append a file name directly.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// With 0 milliseconds this only asks whether the process has ended; a process that never started
// gives false.
bool Process::waitForExit(DWORD milliseconds) const {
  return started_ && WaitForSingleObject(started_.process(), milliseconds) == WAIT_OBJECT_0;
}

void Process::kill() const {
  if (started_ && !waitForExit(0)) {
    TerminateProcess(started_.process(), 1);
    // Termination is asynchronous; the wait lets the process let go of its files before the caller
    // deletes them.
    WaitForSingleObject(started_.process(), 5000);
  }
}

Process start(const std::wstring& program, const std::wstring& arguments) {
  // The program path is quoted because it may hold blanks. CreateProcessW may write to the command
  // line, hence the modifiable string.
  std::wstring line = L"\"" + program + L"\"";
  if (!arguments.empty()) line += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info))
    return {};
  return Process(win32::UniqueProcess(info));
}

bool waitFor(const std::function<bool()>& condition, DWORD milliseconds) {
  const ULONGLONG until = GetTickCount64() + milliseconds;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once. A condition that is
    // constantly false turns the function into a pause that keeps messages flowing.
    if (condition()) return true;
    if (GetTickCount64() > until) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(50);
  }
}

namespace {
struct Search {
  DWORD processId;
  const std::wstring* title;
  HWND found;
};
BOOL CALLBACK matchWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // The cheap tests come first, so titles are requested only from visible windows of the wanted
  // process.
  if (owner == search->processId && IsWindowVisible(window) && windowText(window) == *search->title) {
    search->found = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND findWindow(DWORD processId, const std::wstring& title, DWORD milliseconds) {
  Search search{processId, &title, nullptr};
  waitFor(
      [&] {
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      milliseconds);
  return search.found;
}

Block::Block() {
  // Opening, not creating, matters here: a Block must not bring the shared memory into being, as
  // tests use it to see whether an engine made one.
  mapping_.reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, L"TarnProSharedInfo"));
  if (mapping_)
    view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kSharedInfoSize));
}

HWND Block::engineWindow() const {
  return win32::windowFromField(info().u32(field::engineWindow));
}

void stopEngine() {
  Block block;
  if (!block || !IsWindow(block.engineWindow())) return;
  DWORD id = 0;
  GetWindowThreadProcessId(block.engineWindow(), &id);
  // The handle is opened before WM_CLOSE is posted; afterwards the process might be gone and its
  // number could no longer be used to wait for it.
  win32::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
  PostMessageW(block.engineWindow(), WM_CLOSE, 0, 0);
  if (process && WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0)
    TerminateProcess(process.get(), 1);
}

std::wstring windowText(HWND window) {
  // The text starts empty, so a window that does not answer within five seconds yields an empty
  // string.
  wchar_t text[1024] = L"";
  // WM_GETTEXT reaches the control itself, also across processes.
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return text;
}

HWND control(HWND dialog, int id) {
  return GetDlgItem(dialog, id);
}

void click(HWND dialog, int id) {
  // Sending returns only when the dialog has handled the click, so results can be checked at once;
  // a click that opens a modal dialog would block here until that closes.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control(dialog, id)));
}

void postClick(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control(dialog, id)));
}

void setChecked(HWND dialog, int id, bool on) {
  // BM_SETCHECK changes the box without notifying the dialog. The state is set first so that the
  // handler of the click finds the new one.
  SendMessageW(control(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  click(dialog, id);
}

// A value that no item carries leaves the selection as it was.
void selectByValue(HWND dialog, int id, LPARAM value) {
  HWND box = control(dialog, id);
  LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessageW(box, CB_GETITEMDATA, WPARAM(i), 0) == value)
      SendMessageW(box, CB_SETCURSEL, WPARAM(i), 0);
}

std::optional<LPARAM> selectedValue(HWND dialog, int id) {
  HWND box = control(dialog, id);
  LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return std::nullopt;
  return SendMessageW(box, CB_GETITEMDATA, WPARAM(index), 0);
}

HWND visiblePage(HWND status) {
  for (HWND child = GetWindow(status, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = L"";
    GetClassNameW(child, className, 32);
    // "#32770" is the window class of Windows dialogs; this skips the ordinary controls among the
    // children.
    if (std::wstring(className) == L"#32770" && IsWindowVisible(child)) return child;
  }
  return nullptr;
}

RECT remoteRect(HWND window, UINT message, WPARAM wParam) {
  RECT rect{};
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  win32::UniqueKernelHandle process(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, processId));
  if (!process) return rect;
  // The message carries a pointer that the receiving process writes through, so the rectangle must
  // lie in that process's memory and be copied back afterwards. When any step fails the result is
  // an empty rectangle.
  void* remote = VirtualAllocEx(process.get(), nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return rect;
  if (SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(remote)))
    ReadProcessMemory(process.get(), remote, &rect, sizeof rect, nullptr);
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  return rect;
}

void clickAt(HWND window, const RECT& area) {
  LPARAM at = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(window, WM_LBUTTONUP, 0, at);
}

void selectTab(HWND status, int index) {
  HWND tabs = control(status, 1018);
  // A real click is imitated because TCM_SETCURSEL would change the tab without sending the
  // notifications.
  clickAt(tabs, remoteRect(tabs, TCM_GETITEMRECT, WPARAM(index)));
}

std::optional<std::wstring> readString(HKEY root, const wchar_t* path, const wchar_t* name) {
  win32::UniqueKey key = win32::openKey(root, path, KEY_READ);
  if (!key) return std::nullopt;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  // The size is in bytes. One extra element makes room for a zero even when the value was stored
  // without one.
  std::vector<wchar_t> data(size / 2 + 1, L'\0');
  RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  return std::wstring(data.data(), size / 2);  // with the stored zero, if any
}

std::optional<DWORD> readDword(HKEY root, const wchar_t* path, const wchar_t* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  win32::UniqueKey key = win32::openKey(root, path, KEY_READ);
  if (!key) return std::nullopt;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

void deleteSettings() {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Ashgrove Studios\\TarnPro");
}

}  // namespace tarn::testing

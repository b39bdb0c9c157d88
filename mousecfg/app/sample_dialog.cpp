/*
 * Edits a description of a window, either typed in or taken from a window the user points at.
 * There are two searches: dragging the finder icon with the mouse captured, and pressing a hot key
 * over the window. Both pass the window under the cursor through qualifyingWindow, blink the frame
 * of the result and copy its program, title and class into the fields. They share target_ and
 * inversions_; an odd count means the frame is inverted on screen now, and it must be made even
 * before target_ changes or the search ends.
 */
#include "mousecfg/app/sample_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "mousecfg/app/dialog.h"
#include "mousecfg/app/engine_link.h"
#include "mousecfg/app/registry.h"
#include "mousecfg/core/stored_position.h"
#include "mousecfg/core/window_rule.h"
#include "mousecfg/res/resource.h"

namespace tarn {

namespace {

// Presents live windows to findQualifyingWindow as plain facts and integer handles, so the search
// rules themselves need no Windows calls.
class Win32WindowTree : public WindowTree {
 public:
  std::optional<WindowFacts> facts(std::uintptr_t handle) const override {
    HWND window = reinterpret_cast<HWND>(handle);
    if (!IsWindow(window)) return std::nullopt;
    WindowFacts f;
    f.style = std::uint32_t(GetWindowLongW(window, GWL_STYLE));
    wchar_t className[100] = L"";
    GetClassNameW(window, className, 100);
    f.className = narrowUtf8(className);
    RECT r, c;
    GetWindowRect(window, &r);
    GetClientRect(window, &c);
    // GetClientRect gives a rectangle starting at 0,0; it is moved to screen coordinates to be
    // comparable with the window rectangle.
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&c), 2);
    f.window = {r.left, r.top, r.right, r.bottom};
    f.clientScreen = {c.left, c.top, c.right, c.bottom};
    return f;
  }
  std::uintptr_t parent(std::uintptr_t handle) const override {
    HWND up = GetAncestor(reinterpret_cast<HWND>(handle), GA_PARENT);
    // The desktop counts as no parent, so a walk upwards ends with 0 at a top-level window.
    return up == GetDesktopWindow() ? 0 : reinterpret_cast<std::uintptr_t>(up);
  }
  std::uintptr_t owner(std::uintptr_t handle) const override {
    return reinterpret_cast<std::uintptr_t>(GetWindow(reinterpret_cast<HWND>(handle), GW_OWNER));
  }
};

FrameMetrics systemMetrics() {
  return FrameMetrics{GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME),
                      GetSystemMetrics(SM_CXDLGFRAME),  GetSystemMetrics(SM_CYDLGFRAME),
                      GetSystemMetrics(SM_CXEDGE),      GetSystemMetrics(SM_CYEDGE)};
}

// The explanation of the hot-key search is shown once per run.
bool g_hotKeyExplained = false;

constexpr UINT_PTR kDragTimer = 1;
constexpr UINT_PTR kHotKeyTimer = 2;
constexpr int kHotKeyId = 1;

// Ties an edit box and its "any" check box to one member of the sample. An empty member means that
// any value matches, so there is no separate flag to store.
struct TextField {
  int edit, any;
  std::string WindowSample::*member;
};
// Loading, saving and the check box clicks all loop over this table.
constexpr TextField kFields[] = {{IDC_SM_PROGRAM, IDC_SM_PROGRAM_ANY, &WindowSample::program},
                                 {IDC_SM_CLASS, IDC_SM_CLASS_ANY, &WindowSample::windowClass},
                                 {IDC_SM_TITLE, IDC_SM_TITLE_ANY, &WindowSample::title}};

class SampleDialog : public Dialog {
 public:
  explicit SampleDialog(WindowSample sample) : sample_(std::move(sample)) {}
  const WindowSample& sample() const { return sample_; }

 private:
  bool onInitDialog() override {
    comboAdd(IDC_SM_ACTION, L"Свернуть окно", 0);
    comboAdd(IDC_SM_ACTION, L"Только активировать окно", 1);
    setFinderIcon(IDI_FINDER);
    // Only single keys: every combination with a modifier is replaced by none.
    SendDlgItemMessageW(hwnd(), IDC_SM_HOTKEY, HKM_SETRULES,
                        HKCOMB_A | HKCOMB_C | HKCOMB_S | HKCOMB_CA | HKCOMB_SA | HKCOMB_SC | HKCOMB_SCA, 0);
    FinderOptions options;
    if (auto stored = readSetting(L"FWndPos")) options = parseFinderOptions(narrowUtf8(*stored));
    if (options.position) {
      // The stored position may come from a larger screen, so it is brought back into view before
      // use.
      Point p = clampToScreen(*options.position, GetSystemMetrics(SM_CXFULLSCREEN),
                              GetSystemMetrics(SM_CYFULLSCREEN));
      SetWindowPos(hwnd(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendDlgItemMessageW(hwnd(), IDC_SM_HOTKEY, HKM_SETHOTKEY, MAKEWORD(options.hotKey, 0), 0);
    setChecked(IDC_SM_HIDE, options.hideWhenFound);
    loadFields();
    return true;
  }

  // An empty value ticks its "any" box and makes the edit box read-only. An action number missing
  // from the list falls back to the first row.
  void loadFields() {
    for (const TextField& f : kFields) {
      const std::string& value = sample_.*f.member;
      setText(f.edit, wide(value));
      setChecked(f.any, value.empty());
      SendDlgItemMessageW(hwnd(), f.edit, EM_SETREADONLY, value.empty(), 0);
    }
    if (!comboSelectValue(IDC_SM_ACTION, sample_.action))
      SendDlgItemMessageW(hwnd(), IDC_SM_ACTION, CB_SETCURSEL, 0, 0);
  }

  // With "any" ticked, the text still standing in the edit box is ignored.
  void saveFields() {
    for (const TextField& f : kFields)
      sample_.*f.member = checked(f.any) ? std::string() : narrowUtf8(text(f.edit));
    sample_.action = int(comboSelectedValue(IDC_SM_ACTION).value_or(0));
  }

  bool onCommand(int id, int code, HWND) override {
    for (const TextField& f : kFields) {
      if (id == f.any && code == BN_CLICKED) {
        // The text itself is kept, so clearing the box again brings the earlier entry back into
        // force.
        SendDlgItemMessageW(hwnd(), f.edit, EM_SETREADONLY, checked(f.any), 0);
        return true;
      }
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
      case IDOK:
        saveFields();
        end(IDOK);
        return true;
      case IDCANCEL:
        // Esc during a drag ends the drag, not the dialog.
        if (searching_) {
          endDrag();
        } else {
          end(IDCANCEL);
        }
        return true;
      case IDC_SM_START:
        startHotKeySearch();
        return true;
      default:
        return false;
    }
  }

  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_LBUTTONDOWN: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT icon;
        GetWindowRect(item(IDC_SM_FINDER), &icon);
        // The click position is in the dialog's client coordinates, so the icon's rectangle is
        // converted to match.
        MapWindowPoints(HWND_DESKTOP, hwnd(), reinterpret_cast<POINT*>(&icon), 2);
        if (!searching_ && PtInRect(&icon, point)) startDrag();
        return true;
      }
      case WM_MOUSEMOVE:
        if (searching_) trackDrag();
        return true;
      case WM_LBUTTONUP:
        if (searching_) endDrag();
        return true;
      case WM_KEYUP:
        if (searching_ && wParam == VK_ESCAPE) endDrag();
        return true;
      case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. Losing it to another window ends the drag,
        // since the mouse messages that drive it would no longer arrive.
        if (searching_ && reinterpret_cast<HWND>(lParam) != hwnd()) endDrag();
        return true;
      case WM_SETCURSOR:
        if (searching_) {
          SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_FINDER)));
          result = TRUE;
          return true;
        }
        return false;
      case WM_TIMER:
        if (wParam == kDragTimer) {
          // trackDrag has already inverted once, so ticks at counts 1 to 8 bring it to 9. Being
          // odd, that leaves the frame marked when the blinking stops.
          if (inversions_ <= 8) invertTarget();
        } else if (wParam == kHotKeyTimer) {
          // Starts from 0: five ticks bring the count to 5, and the sixth inverts once more to
          // restore the frame, ends the search and fills the fields, about 1.5 seconds after the
          // key press.
          if (inversions_ <= 4) {
            invertTarget();
          } else {
            if (inversions_ % 2) invertTarget();
            inversions_ = 0;
            endHotKeySearch();
            fillFromTarget();
          }
        }
        return true;
      case WM_HOTKEY:
        if (armed_ && wParam == kHotKeyId) hotKeyPressed();
        return true;
      case kMsgActivate:
        if (armed_) endHotKeySearch();
        return true;
      default:
        return false;
    }
  }

  // Runs while the controls still exist, so the position, hot key and check box can be read from
  // them. Ending a running search gives back the capture, timer, hot key and hidden windows.
  void onDestroy() override {
    RECT r;
    GetWindowRect(hwnd(), &r);
    unsigned key = LOBYTE(LOWORD(SendDlgItemMessageW(hwnd(), IDC_SM_HOTKEY, HKM_GETHOTKEY, 0, 0)));
    writeSetting(L"FWndPos", wide(formatFinderOptions({r.left, r.top}, checked(IDC_SM_HIDE), key)));
    if (searching_) endDrag();
    if (armed_) endHotKeySearch();
  }

  void setFinderIcon(int icon) {
    SendDlgItemMessageW(hwnd(), IDC_SM_FINDER, STM_SETICON,
                        WPARAM(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon))), 0);
  }

  HWND statusWindow() const { return GetWindow(hwnd(), GW_OWNER); }

  // Drag search.
  void startDrag() {
    if (checked(IDC_SM_HIDE) && statusWindow()) {
      ShowWindow(statusWindow(), SW_HIDE);
      // Remembered so that endDrag shows the status window again only if this drag hid it.
      hidStatus_ = true;
    }
    searching_ = true;
    SetCapture(hwnd());
    target_ = nullptr;
    // Clearing this makes the first mouse move examine its window, and clearing lastProcess_ makes
    // the engine be asked for the program afresh.
    lastSeen_ = nullptr;
    lastProcess_ = 0;
    inversions_ = 0;
    SetTimer(hwnd(), kDragTimer, 250, nullptr);
    setFinderIcon(IDI_FINDER_EMPTY);
    SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_FINDER)));
  }

  void trackDrag() {
    SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_FINDER)));
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    // Two filters: the same window under the cursor needs no new search, and a different one
    // leading to the same target leaves the blinking undisturbed.
    if (under == lastSeen_) return;
    lastSeen_ = under;
    HWND found = qualifyingWindow(under);
    if (found == target_) return;
    // Has to happen while target_ is still the old window; afterwards its frame could no longer be
    // restored.
    if (inversions_ % 2) invertTarget();
    inversions_ = 0;
    target_ = found;
    if (target_) {
      fillFromTarget();
      invertTarget();
    }
  }

  void endDrag() {
    if (hidStatus_) ShowWindow(statusWindow(), SW_SHOWNA);
    hidStatus_ = false;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the flag still
    // set, that message would enter endDrag again.
    searching_ = false;
    if (GetCapture() == hwnd()) ReleaseCapture();
    if (inversions_ % 2) invertTarget();
    inversions_ = 0;
    setFinderIcon(IDI_FINDER);
    KillTimer(hwnd(), kDragTimer);
  }

  // Hot-key search.
  void startHotKeySearch() {
    if (armed_) return;
    UINT key = LOBYTE(LOWORD(SendDlgItemMessageW(hwnd(), IDC_SM_HOTKEY, HKM_GETHOTKEY, 0, 0)));
    // Zero, for no key chosen or one without a scan code, is refused before anything is registered
    // or hidden.
    UINT scan = key ? MapVirtualKeyW(key, MAPVK_VK_TO_VSC) : 0;
    if (scan == 0) {
      message(L"Неверная горячая клавиша. Выберите другую.", MB_OK | MB_ICONERROR);
      return;
    }
    if (!g_hotKeyExplained) {
      g_hotKeyExplained = true;
      wchar_t name[64] = L"";
      // GetKeyNameTextW expects the layout of a key message's lParam, with the scan code from bit
      // 16 up: 0x43 becomes 0x430000.
      LONG lparam = LONG(scan << 16);
      if (key >= VK_PRIOR && key <= VK_HELP) lparam |= 1 << 24;  // extended keys name themselves apart
      GetKeyNameTextW(lparam, name, 64);
      std::wstring explanation = L"Переместите курсор на окно для выбора функции AutoFold и нажмите \"";
      explanation += name;
      explanation += L"\" горячую клавишу.";
      message(explanation.c_str(), MB_OK | MB_ICONINFORMATION);
    }
    // Fails, for instance, when another program holds the key. No window has been hidden yet, so
    // returning needs no undoing.
    if (!RegisterHotKey(hwnd(), kHotKeyId, 0, key)) {
      message(L"Неверная горячая клавиша. Выберите другую.", MB_OK | MB_ICONERROR);
      return;
    }
    armed_ = true;
    hidden_.clear();
    // Only popups visible at this moment are listed, so endHotKeySearch won't reveal windows that
    // were hidden before.
    EnumThreadWindows(GetCurrentThreadId(), collectPopup, reinterpret_cast<LPARAM>(&hidden_));
    for (HWND window : hidden_) ShowWindow(window, SW_HIDE);
  }

  static BOOL CALLBACK collectPopup(HWND window, LPARAM list) {
    if (IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & WS_POPUP))
      reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
  }

  void hotKeyPressed() {
    POINT cursor;
    GetCursorPos(&cursor);
    HWND found = qualifyingWindow(WindowFromPoint(cursor));
    if (!found) {
      // With no suitable window under the cursor the search ends and the fields stay as they were.
      endHotKeySearch();
      return;
    }
    target_ = found;
    inversions_ = 0;
    // The fields are filled by the timer handler once the blinking is over, not here.
    SetTimer(hwnd(), kHotKeyTimer, 250, nullptr);
  }

  void endHotKeySearch() {
    armed_ = false;
    KillTimer(hwnd(), kHotKeyTimer);
    UnregisterHotKey(hwnd(), kHotKeyId);
    for (HWND window : hidden_)
      if (IsWindow(window)) ShowWindow(window, SW_SHOW);
    hidden_.clear();
    SetForegroundWindow(hwnd());
  }

  // Inverting twice restores the pixels, which is why the parity of inversions_ tells the frame's
  // state. The early returns draw nothing and so leave the count alone.
  void invertTarget() {
    if (!IsWindow(target_)) return;
    win32::WholeWindowDc dc(target_);
    if (!dc) return;
    RECT r;
    GetWindowRect(target_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int fx = GetSystemMetrics(SM_CXSIZEFRAME), fy = GetSystemMetrics(SM_CYSIZEFRAME);
    PatBlt(dc.get(), 0, 0, w, fy, DSTINVERT);
    PatBlt(dc.get(), 0, h - fy, w, fy, DSTINVERT);
    // The side strips leave out the corners, since pixels inverted twice would look untouched. A
    // 200 by 100 window with a frame of 4 gets strips of 200 by 4 at top and bottom and of 4 by 92
    // at the sides.
    PatBlt(dc.get(), 0, fy, fx, h - 2 * fy, DSTINVERT);
    PatBlt(dc.get(), w - fx, fy, fx, h - 2 * fy, DSTINVERT);
    ++inversions_;
  }

  void fillFromTarget() {
    if (!IsWindow(target_)) return;
    DWORD process = 0;
    GetWindowThreadProcessId(target_, &process);
    // Moving between windows of one process reuses the last answer instead of asking the engine
    // again.
    if (process != lastProcess_) {
      lastProcess_ = process;
      program_ = engineLink().queryProgram(process);
    }
    // The engine answers in the ANSI code page.
    int length = MultiByteToWideChar(CP_ACP, 0, program_.c_str(), int(program_.size()), nullptr, 0);
    std::wstring program(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, program_.c_str(), int(program_.size()), program.data(), length);
    wchar_t title[512] = L"", className[100] = L"";
    GetWindowTextW(target_, title, 512);
    GetClassNameW(target_, className, 100);
    // Takes over the chosen action first, because loadFields rewrites every control from sample_.
    // The three texts are then replaced; an empty title ends up as "any".
    saveFields();
    sample_.program = narrowUtf8(program);
    sample_.title = narrowUtf8(title);
    sample_.windowClass = narrowUtf8(className);
    loadFields();
  }

  WindowSample sample_;
  bool searching_ = false;
  bool armed_ = false;
  bool hidStatus_ = false;
  HWND target_ = nullptr;
  // The window directly under the cursor, while target_ is the qualifying window found from it.
  HWND lastSeen_ = nullptr;
  DWORD lastProcess_ = 0;
  std::string program_;
  int inversions_ = 0;
  std::vector<HWND> hidden_;
};

}  // namespace

HWND qualifyingWindow(HWND window) {
  Win32WindowTree tree;
  return reinterpret_cast<HWND>(
      findQualifyingWindow(reinterpret_cast<std::uintptr_t>(window), tree, systemMetrics()));
}

bool editWindowSample(HWND owner, WindowSample& sample) {
  // The dialog works on its own copy, so the caller's sample stays unchanged unless the user
  // confirms with OK.
  SampleDialog dialog(sample);
  if (dialog.runModal(owner, IDD_SAMPLE) != IDOK) return false;
  sample = dialog.sample();
  return true;
}

}  // namespace tarn

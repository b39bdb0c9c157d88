/*
 * Finds the top visible window of the desktop at construction and later puts a topmost window in
 * its place that paints the same area from a screen snapshot.
 */
#include "capture/app/popup_substitute.h"

namespace qlet::app {
namespace {

constexpr char kClassName[] = "PopupSubst";

struct Painting {
  const ScreenSnapshot* picture;
  ScreenRect area;
};

// The Painting arrives through the creation parameter and is kept in the window's user data from
// WM_NCCREATE on, before any painting can happen. WM_NCDESTROY, the last message, frees it; the
// snapshot itself is only pointed to.
LRESULT CALLBACK substituteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams));
  } else if (message == WM_ERASEBKGND) {
    // Reports the background as erased, so it does not flash up before WM_PAINT draws the picture.
    return 1;
  } else if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (const auto* painting = reinterpret_cast<const Painting*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
      painting->picture->paint(dc, POINT{painting->area.left, painting->area.top}, painting->area);
    EndPaint(window, &paint);
    return 0;
  } else if (message == WM_NCDESTROY) {
    delete reinterpret_cast<const Painting*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

PopupSubstitute::PopupSubstitute() {
  // Walks down the stacking order past hidden windows. With none visible, area_ stays empty and
  // show() does nothing.
  HWND top = GetTopWindow(nullptr);
  while (top && !IsWindowVisible(top)) top = GetWindow(top, GW_HWNDNEXT);
  RECT r{};
  if (top && GetWindowRect(top, &r))
    area_ = Intersection({int(r.left), int(r.top), int(r.right), int(r.bottom)}, VirtualScreen());
}

void PopupSubstitute::show(const ScreenSnapshot& picture) {
  if (window_ || area_.empty()) return;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = substituteProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);  // registered once per run; later calls fail harmlessly
  auto* painting = new Painting{&picture, area_};
  window_.reset(CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, "", WS_POPUP, area_.left, area_.top,
                                area_.width(), area_.height(), nullptr, nullptr, GetModuleHandleA(nullptr), painting));
  if (!window_) {
    delete painting;
    return;
  }
  // SW_SHOWNA shows the window without activating it, and UpdateWindow paints it at once instead
  // of waiting for the message loop.
  ShowWindow(window_.get(), SW_SHOWNA);
  UpdateWindow(window_.get());
}

}  // namespace qlet::app

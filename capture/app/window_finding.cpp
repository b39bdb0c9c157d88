/*
 * Searches in two stages: along the top-level windows from the front of the z-order, then down
 * through child windows, one level per turn of the outer loop. The visible bounds shrink with
 * every step down, so a child is hit only where its ancestors show it. The last window reached is
 * returned with its client area, or an empty result when no top-level window qualifies.
 */
#include "capture/app/window_finding.h"

#include "capture/app/screen_snapshot.h"

namespace qlet::app {
namespace {

ScreenRect toRect(const RECT& r) {
  return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

ScreenRect windowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return toRect(r);
}

ScreenRect clientOnScreen(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  // GetClientRect reports its corner as 0,0, so right and bottom are the width and height.
  return {int(corner.x), int(corner.y), int(corner.x + r.right), int(corner.y + r.bottom)};
}

BOOL CALLBACK takeFirst(HWND window, LPARAM data) {
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

bool normalOrMaximised(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return false;
  return placement.showCmd == SW_SHOWNORMAL || placement.showCmd == SW_SHOWMAXIMIZED;
}

}  // namespace

WindowUnder FindWindowUnder(POINT point) {
  HWND top = nullptr;
  // EnumWindows starts at the front of the z-order, and takeFirst stops it after one window.
  EnumWindows(takeFirst, LPARAM(&top));
  for (; top; top = GetWindow(top, GW_HWNDNEXT)) {
    if (!IsWindowVisible(top) || (GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) continue;
    if (windowRect(top).contains(point.x, point.y)) break;
  }
  if (!top) return {};
  HWND current = top;
  ScreenRect bounds = windowRect(top);
  for (;;) {
    HWND next = nullptr;
    for (HWND child = GetWindow(current, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child) || !normalOrMaximised(child)) continue;
      // Clipping to the ancestors matters: a child spanning 0..200 in bounds 0..100 must not take
      // x = 150.
      const ScreenRect inside = Intersection(windowRect(child), bounds);
      if (inside.contains(point.x, point.y)) {
        next = child;
        bounds = inside;
        break;
      }
    }
    if (!next) break;
    current = next;
  }
  return {current, Intersection(clientOnScreen(current), VirtualScreen())};
}

}  // namespace qlet::app

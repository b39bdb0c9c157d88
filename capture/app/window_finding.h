#pragma once

// The window under a screen point, as a selection sees it: the deepest visible child window
// that holds the point, found from the top of the z-order past invisible and click-through
// windows (the coat window itself is one).
#include <windows.h>

#include "capture/app/selection_rules.h"

namespace qlet::app {

struct WindowUnder {
  HWND window = nullptr;  // null: no window
  ScreenRect client;      // its client rectangle in screen coordinates, clipped to the screen
};

WindowUnder FindWindowUnder(POINT point);

}  // namespace qlet::app

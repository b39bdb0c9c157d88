#pragma once

// The dialog "Образец окна для опции AutoFold": edits one window sample and can pick a real
// window with the finder, dragged from its icon or by a hot key while the program hides.
#include <windows.h>

#include "mousecfg/core/window_sample.h"

namespace tarn {

// Edits `sample` modally; true (and `sample` changed) on "OK".
bool editWindowSample(HWND owner, WindowSample& sample);

// The qualifying top-level window at or above `window`, or null (the finder's rule).
HWND qualifyingWindow(HWND window);

}  // namespace tarn

#pragma once

// The DPI the screen shows text at: the system's (LOGPIXELSY of the display) and that of one
// monitor, which differs on a desktop whose monitors have different scales (the program is
// per-monitor DPI aware, so Windows does not stretch its pictures of them).
#include <windows.h>

namespace qlet::app {

// LOGPIXELSY of the display; 96 when no display context can be had.
int SystemDpi();
// The vertical DPI of the monitor that holds `point` (the nearest one when none does): shcore's
// GetDpiForMonitor where the system has it (Windows 8.1 on), else the system's DPI.
int MonitorDpiAt(POINT point);

}  // namespace qlet::app

#pragma once

// The live selection: a still picture of the screen under an invisible coat window that takes
// the mouse, the six selection modes, grabbing and recognition, the highlight, and the capture
// popup at the end.
#include <memory>

#include "capture/app/capture_actions.h"

class QKle;

namespace qlet::app {

class CapturePopups;

// The selection of `mode` (1 smart, 2 native text, 3 rectangle, 4 window, 5 graphics
// rectangle, 6 window with scrolling; any other value is an internal error). The engine must
// be loaded (level 5) while it runs; each finished pass opens a popup of `popups`.
std::unique_ptr<Selection> CreateSelection(int mode, QKle& engine, CapturePopups& popups);

}  // namespace qlet::app

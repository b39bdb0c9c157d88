#pragma once

// The log channels of the dialog framework: the events the flow loops take (REQU), the
// messages the window procedure dispatches (PROC), the look-ups of framework windows
// (LOOK) and the failures of Windows calls with their GetLastError code (WERR).
#include "capture/general/log.h"

namespace qlet::channels {
extern LogChannel messageGet, messageProc, messageLook, windowsLastError;
}  // namespace qlet::channels

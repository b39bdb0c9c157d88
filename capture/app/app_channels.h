#pragma once

// The log channels of the capture program: the tray menus as they are shown (TRAY), and the
// help requests with where they went (HELP).
#include "capture/general/log.h"

namespace qlet::channels {
extern LogChannel trayMenu, helpRequest;
}  // namespace qlet::channels

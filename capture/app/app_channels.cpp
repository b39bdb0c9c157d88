#include "capture/app/app_channels.h"

namespace qlet::channels {
LogChannel trayMenu("Tray Menu", "TRAY   "), helpRequest("Help Request", "HELP   "),
    hotKey("Hot Key", "HOTKEY ");
}  // namespace qlet::channels

/*
 * Defines the program's log channels once, each with a tag padded to seven characters.
 */
#include "capture/app/app_channels.h"

namespace qlet::channels {
LogChannel trayMenu("Tray Menu", "TRAY   "), helpRequest("Help Request", "HELP   "),
    hotKey("Hot Key", "HOTKEY "), uninstall("Uninstall", "UNINST "),
    history("History", "HIST   ");
}  // namespace qlet::channels

#pragma once

// The log channels of the capture program: the tray menus as they are shown (TRAY), the
// help requests with where they went (HELP), and every message of the hot-key library with
// what it did (HOTKEY: "down 11", "down 10 press", "up 12 ignored"), and the uninstaller's
// steps (UNINST: "DeleteFile(C:\Q-Let\Q-Let.Exe) -> DONE!"), and why the recent captures
// were not read or kept (HIST: a damaged Q-Let.History, a failed save).
#include "capture/general/log.h"

namespace qlet::channels {
extern LogChannel trayMenu, helpRequest, hotKey, uninstall, history;
}  // namespace qlet::channels

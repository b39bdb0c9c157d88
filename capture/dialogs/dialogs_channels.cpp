/*
 * Defines four log channels, each with its settings name and seven-character line tag.
 */
#include "capture/dialogs/dialogs_channels.h"

namespace qlet::channels {
LogChannel messageGet("Message Get", "REQU   "), messageProc("Message Proc", "PROC   "),
    messageLook("Message Look", "LOOK   "), windowsLastError("Windows GetLastError", "WERR   ");
}  // namespace qlet::channels

/*
 * Defines the shared log channels; each line tag is seven characters wide.
 */
#include "capture/general/general_channels.h"

namespace qlet::channels {
LogChannel memory("Memory Allocation", "MALLOC "), emulation("Emulation log", "UIMU   "),
    timing("Timing", "TIMING "), sysMediaCall("SysMedia::Call", "SMCALL,"), mCall("mCall", "MCALL, ");
}  // namespace qlet::channels

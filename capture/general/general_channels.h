#pragma once

// The log channels of the general library. Each layer declares its own channels beside its
// code; the names are the settings keys under "Log", the tags start the channel's lines.
#include "capture/general/log.h"

namespace qlet::channels {
extern LogChannel memory, emulation, timing, sysMediaCall, mCall;
}  // namespace qlet::channels

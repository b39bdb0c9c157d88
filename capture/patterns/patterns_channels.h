#pragma once

// The log channels of the pattern layer: font enumeration, the database build and file, arles
// and the zone scanner.
#include "capture/general/log.h"

namespace qlet::channels {
extern LogChannel fontEnum, processFont, processBranch, processFamily, flexIncludeSingle, flexDump, databaseBuild,
    deltaArle, patDump, rearle, cut, arleGeometry;
}  // namespace qlet::channels

#pragma once

// The log channels of the recognition: zone sets and lines, the glyph look-up, the word-set
// search, the ambiguity rules and the driver's counts.
#include "capture/general/log.h"

namespace qlet::channels {
extern LogChannel struCount, struIntegra, struArlineBmp, arlines, arlineBoxes, arlineBmps, qline, qlineBlack,
    qlineMap, part, partArline, partIntersect, tegraIter, tegraHash, tegraIterIn, tegraArle, tegraUnit, il1Proper,
    il1Font, counts;
}  // namespace qlet::channels

/*
 * Defines the log channels that the pattern code shares through the extern declarations in the
 * header.
 */
#include "capture/patterns/patterns_channels.h"

namespace qlet::channels {
// Each second text is exactly seven characters, filled up with blanks; a new channel should keep
// that width.
LogChannel fontEnum("Font Enumeration", "FTENUM "), processFont("processFont", "PFONT, "),
    processBranch("processBranch", "PBRNCH,"), processFamily("processFamily", "PFMLY, "),
    flexIncludeSingle("FlexIncludeSingle", "FINCL  "), flexDump("FlexDump", "FDUMP  "),
    databaseBuild("Database Build", "DBUILD "), deltaArle("DeltaArle", "DEARLE "), patDump("PatDump", "PDUMP  "),
    rearle("Rearle", "REARLE "), cut("CutProcessor", "CUT    "), arleGeometry("ArleGeometry", "GEOM   ");
}  // namespace qlet::channels

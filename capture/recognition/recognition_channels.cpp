/*
 * Defines the channel objects that the header only declares, so every source that prints to one of
 * them shares a single instance.
 */
#include "capture/recognition/recognition_channels.h"

namespace qlet::channels {
// The first string is the name a level setting uses, spaces included, as in "Il1 Font=Summary";
// the second starts the traced text.
LogChannel struCount("StruCount", "STRUCO "), struIntegra("StruIntegra", "STRUDA "),
    struArlineBmp("StruArlineBmp", "STRUBM "), arlines("Arlines", "ARLINE "), arlineBoxes("ArlineBoxes", "BOX    "),
    arlineBmps("ArlineBmps", "ARLBMP "), qline("QLine", "QLINE "), qlineBlack("QLineBlack", "QLIBL "),
    qlineMap("QLineMap", "QLIMA "), part("Part", "PART   "), partArline("PartArline", "PARTLI "),
    partIntersect("Part Intersect", "PASECT "), tegraIter("QTegraIter", "TEGRIT "), tegraHash("TegraHash", "THASH  "),
    tegraIterIn("TegraIterIn", "TIN    "), tegraArle("TegraArle", "TARLE  "), tegraUnit("TegraUnit", "TUNIT  "),
    il1Proper("Il1 Proper", "Il1PRO "), il1Font("Il1 Font", "Il1FON "), counts("Counts", "COUNT  ");
}  // namespace qlet::channels

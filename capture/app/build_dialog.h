#pragma once

// BuildFontBase: the build procedure that the engine facade runs for a rebuild. The dialog
// (resource 1100) explains the build and waits for OK; then it builds the pattern database,
// showing each progress text, and lets the user cancel at the next progress step. It stays
// open with the result until the user closes it.
#include "capture/engine/qkle.h"

namespace qlet::app {

QKle::BuildProcedure BuildFontBase();

}  // namespace qlet::app

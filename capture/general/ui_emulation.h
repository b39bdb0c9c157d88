#pragma once

// Message boxes, menus and hot keys pass through the user-interface emulation: in an
// automated run a script in the settings file answers them instead of the user.
#include <string>
#include <string_view>

namespace qlet {

// Shows a message box through the emulation (an emulated answer replaces the box).
int EmulatedMessageBox(unsigned type, std::string_view text, std::string_view title);

}  // namespace qlet

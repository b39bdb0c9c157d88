#pragma once

// Help without WinHelp: when the program's .Hlp file is missing (WinHelp files cannot be made
// or shown on current Windows), requests open the HTML user guide beside the program in the
// browser, at the anchor of the request: "#contents", "#help-on-help" or "#context-N".
#include <string>
#include <string_view>

#include "capture/dialogs/help.h"

namespace qlet::app {

// The anchor of a help request (HELP_CONTENTS, HELP_HELPONHELP, HELP_CONTEXT with `data`).
std::string GuideAnchor(unsigned command, unsigned long data);

// The viewer: WinHelp when the help file exists, else the guide at `guidePath`; false when
// neither is there.
dialogs::HelpViewer GuideViewer(std::string guidePath);

}  // namespace qlet::app

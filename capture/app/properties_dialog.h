#pragma once

// The Properties dialog (resource 2400): auto start, highlight colour, hot key and capture
// popup, links to the web and to support mail, and buttons that issue commands. OK writes the
// four settings and issues CmdApplySettings; Cancel writes nothing; "Exit" closes the dialog
// and then issues CmdExit. Runs modally; returns when the dialog has closed.
#include <string>

#include "capture/app/capture_actions.h"

namespace qlet::app {

void PropertiesDialog(const CommandSink& sink, const std::string& windowsVersion);

}  // namespace qlet::app

#pragma once

// The uninstaller: Q-Let.exe started with "/u" (the first stage: the report pages, the
// confirmation, unloading a running instance, copying itself and the deleter to the temporary
// directory and starting the copy) or "/2u:LOG" and "/pu:LOG" (the second stage, from that
// copy: removing what the installation log names).
#include <string_view>

namespace qlet::app {

// Handles the command line (after its leading blanks) when it is one of the uninstaller's
// switches and returns true; false for any other text. `alreadyRunning`: another instance
// held the single-instance mutex at this start.
bool UninstallCommand(std::string_view commandLine, bool alreadyRunning);

}  // namespace qlet::app

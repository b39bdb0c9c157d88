#pragma once

// The program's help file. Requests go through one caller, the help viewer, which the
// program may replace (with one that opens an HTML guide, say); the default calls WinHelp,
// which current Windows versions no longer ship.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace qlet::dialogs {

inline constexpr long kHelpContents = 2000, kHelpOnHelp = 2001;
// The warning of a failed request: the help file, then what was asked.
inline constexpr char kCannotShowHelp[] = "Cannot show help file %s\n%s";

// (owner, help file, HELP_* command, data) -> success, as WinHelp.
using HelpViewer = std::function<bool(HWND owner, const std::string& file, UINT command, ULONG_PTR data)>;

// Replaces the viewer; returns the previous one. An empty viewer restores WinHelp.
HelpViewer SetHelpViewer(HelpViewer viewer);

void SetHelpFile(std::string_view path);
const std::string& HelpFile();

// 2000 the contents, 2001 help on help, any other code the help context with that number;
// owned by the current owner window. A failure shows the warning kCannotShowHelp.
void ShowHelp(long code);
// With `quit`, tells the viewer that the program no longer needs it (HELP_QUIT).
void CloseHelp(bool quit);

}  // namespace qlet::dialogs

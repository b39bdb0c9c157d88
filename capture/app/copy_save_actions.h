#pragma once

// The Copy and Save actions of the capture popup.
//
// Copy puts the selection on the clipboard as plain text, RTF (with HTML beside it) and a
// bitmap, or appends it to what it copied before while the clipboard still holds that; or as
// a table (tab-separated text, an RTF and an HTML table) or as reflowed paragraphs. The
// clipboard is opened for the main window (the handle it publishes in "Run|MainWindow").
// Save writes the selection or the picture to a file named by "Options|Save Capture As", or
// to one chosen in a Save As dialog; the table form writes comma-separated values.
#include <memory>

#include "capture/app/capture_actions.h"

namespace qlet::app {

std::unique_ptr<CaptureAction> MakeCopyAction();
std::unique_ptr<CaptureAction> MakeSaveAction();

}  // namespace qlet::app

#pragma once

// The popup that opens after a selection, next to it. This first form offers "Copy text" (the
// records as plain text on the clipboard) and "Cancel"; the full menu of actions replaces it.
#include <span>
#include <string>

#include "capture/recognition/out_char.h"

namespace qlet::app {

inline constexpr int kPopupCopyText = 1, kPopupCancel = 2;

// Shows the popup at the screen point (x, y) for the selected records; true asks for another
// selection.
bool ShowCapturePopup(std::span<const QOutChar> records, int x, int y);

// Puts `text` on the clipboard as CF_TEXT; false when the clipboard cannot be had.
bool CopyTextToClipboard(const std::string& text);

}  // namespace qlet::app

/*
 * Pure decisions for the window keys: a hot-key id and the window's state go in, and a show
 * command, a rectangle or a button index comes out. No function keeps state or calls another, so
 * order does not matter.
 */
#include "winkeys/window_keys.h"

namespace panelix {

ShowCommand showCommandFor(int hotKeyId, bool minimized, bool maximized) {
  switch (hotKeyId) {
    case kHotKeyUp:
      return minimized ? ShowCommand::Normal : ShowCommand::Maximized;
    case kHotKeyDown:
      return maximized ? ShowCommand::Normal : ShowCommand::Minimized;
    default:
      return ShowCommand::None;
  }
}

std::optional<Placement> halfPlacementFor(int hotKeyId, bool minimized, WorkArea area) {
  if (hotKeyId != kHotKeyLeft && hotKeyId != kHotKeyRight) return std::nullopt;
  if (minimized) return std::nullopt;
  // C++ integer division already rounds toward zero, also for a (degenerate) negative width.
  const int halfWidth = (area.right - area.left) / 2;
  const int height = area.bottom - area.top;
  // With an odd width the halves leave the last column uncovered: 0 to 1001 puts the right half at
  // 500, ending at 1000.
  const int x = hotKeyId == kHotKeyLeft ? area.left : area.left + halfWidth;
  return Placement{x, area.top, halfWidth, height};
}

std::optional<int> taskbarButtonIndex(int hotKeyId) {
  if (hotKeyId < kHotKeyDigitFirst || hotKeyId > kHotKeyDigitLast) return std::nullopt;
  return hotKeyId - kHotKeyDigitFirst;
}

std::string helpFilePath(const std::string& exePath) {
  const auto slash = exePath.rfind('\\');
  if (slash == std::string::npos) return "PANELIX.CHM";
  // The cut drops the last backslash, so exactly one is put back.
  return exePath.substr(0, slash) + "\\PANELIX.CHM";
}

}  // namespace panelix

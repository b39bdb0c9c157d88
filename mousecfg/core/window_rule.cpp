/*
 * Judges a window by its style bits, its class name and the gap between its outer and client
 * rectangles, and climbs a WindowTree until one passes. Nothing here calls Windows.
 */
#include "mousecfg/core/window_rule.h"

#include <algorithm>
#include <cctype>

namespace tarn {

namespace {
bool equalsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both strings must end together, otherwise a mere prefix would match.
  return i == a.size() && b[i] == '\0';
}
}  // namespace

bool qualifiesAsTopLevel(const WindowFacts& window, const FrameMetrics& metrics) {
  const std::uint32_t s = window.style;
  if ((s & style::popup) && !(s & style::child) && equalsIgnoringCase(window.className, "MsoCommandBar"))
    return true;
  // The caption mask is two bits and both are needed; border alone does not pass.
  if ((s & style::caption) == style::caption) return true;
  if (!(s & style::popup)) return false;
  int frameX = 0, frameY = 0;
  if (s & style::thickFrame) {
    frameX = metrics.sizeFrameX;
    frameY = metrics.sizeFrameY;
  } else if (s & style::border) {
    frameX = metrics.dialogFrameX;
    frameY = metrics.dialogFrameY;
  }
  // For a bordered pop-up with a dialog frame of 3 and an edge of 2 the limit is 5, so an inset of
  // 5 fails and 6 passes.
  const int limitX = frameX + metrics.edgeX, limitY = frameY + metrics.edgeY;
  const Rect& w = window.window;
  const Rect& c = window.clientScreen;
  return c.left - w.left > limitX || w.right - c.right > limitX || c.top - w.top > limitY ||
         w.bottom - c.bottom > limitY;
}

std::uintptr_t findQualifyingWindow(std::uintptr_t start, const WindowTree& tree,
                                    const FrameMetrics& metrics) {
  std::uintptr_t window = start;
  // Real hierarchies are shallow; the bound stops a corrupt owner chain that loops.
  for (int steps = 0; window != 0 && steps < 256; ++steps) {
    // A window whose facts cannot be had is stepped over, and the climb goes on.
    if (auto facts = tree.facts(window); facts && qualifiesAsTopLevel(*facts, metrics)) return window;
    std::uintptr_t up = tree.parent(window);
    window = up != 0 ? up : tree.owner(window);
  }
  return 0;
}

}  // namespace tarn

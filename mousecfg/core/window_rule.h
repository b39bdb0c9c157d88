#pragma once

// Which window the finder picks: from the window under the cursor it walks up to the first
// "qualifying" window, a top-level window as a user sees one. Portable arithmetic; the
// Windows side supplies the facts of real windows.
#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Window style bits the rule looks at (the values of the Windows headers).
namespace style {
inline constexpr std::uint32_t popup = 0x80000000u;
inline constexpr std::uint32_t child = 0x40000000u;
inline constexpr std::uint32_t border = 0x00800000u;
inline constexpr std::uint32_t dlgFrame = 0x00400000u;
inline constexpr std::uint32_t caption = border | dlgFrame;
inline constexpr std::uint32_t thickFrame = 0x00040000u;
}  // namespace style

// System metrics, in pixels.
struct FrameMetrics {
  int sizeFrameX = 4, sizeFrameY = 4;
  int dialogFrameX = 3, dialogFrameY = 3;
  int edgeX = 2, edgeY = 2;
};

struct WindowFacts {
  std::uint32_t style = 0;
  std::string className;
  Rect window;        // screen coordinates
  Rect clientScreen;  // the client area in screen coordinates
};

bool qualifiesAsTopLevel(const WindowFacts& window, const FrameMetrics& metrics);

// The window hierarchy the walk climbs; 0 is "no window".
class WindowTree {
 public:
  virtual ~WindowTree() = default;
  virtual std::optional<WindowFacts> facts(std::uintptr_t window) const = 0;
  virtual std::uintptr_t parent(std::uintptr_t window) const = 0;
  virtual std::uintptr_t owner(std::uintptr_t window) const = 0;
};

// From `start` through parents (or the owner where there is no parent) to the first window
// that qualifies; 0 when none does. A hierarchy that loops ends the walk.
std::uintptr_t findQualifyingWindow(std::uintptr_t start, const WindowTree& tree,
                                    const FrameMetrics& metrics);

}  // namespace tarn

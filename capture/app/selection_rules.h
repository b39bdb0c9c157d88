#pragma once

// The rules of a selection that do not need a screen: click or drag, the near flags, the smart
// probe, the highlight modes, the native text range, the highlight difference and the page
// joining of the scrolling copy. The selection (selection.cpp) applies them to the live screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/recognition/out_char.h"

namespace qlet::app {

// A screen rectangle, right and bottom exclusive. The empty rectangle is all zeros.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const ScreenRect&) const = default;
};
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b);  // all zeros when they miss
ScreenRect Spanning(int x1, int y1, int x2, int y2);                 // the normalised rectangle

// A pointer that moves no more than this many pixels on either axis after a press clicked.
inline constexpr int kClickSlack = 4;

// Click or drag: a press stays a click until the pointer has once been more than kClickSlack
// pixels away from the press point on either axis.
class ClickTracker {
 public:
  void press(int x, int y);
  void move(int x, int y);
  bool click() const { return click_; }

 private:
  int x_ = 0, y_ = 0;
  bool click_ = false;
};

// The near flag of one axis: set at the press, cleared beyond kClickSlack pixels from the
// press coordinate, set again when the pointer crosses the press coordinate (the offset
// changes sign or becomes 0).
class NearFlag {
 public:
  void press(int coordinate);
  void move(int coordinate);
  bool isNear() const { return near_; }

 private:
  int origin_ = 0;
  int lastOffset_ = 0;
  bool near_ = false;
};

// The smart probe: the box 60 x 30 around the point clipped to the client rectangle of the
// window under it; nothing when what is left is narrower than 30 or not taller than 15 pixels.
std::optional<ScreenRect> SmartProbeBox(int x, int y, const ScreenRect& client);
// Whether the point lies on text: in the box centred on a character (code 33 and above) that is
// 3/2 of its width wide and 2/5 of its height high. Records in screen coordinates.
bool PointOnText(std::span<const QOutChar> records, int x, int y);

// Moves records of a grab to the screen: adds the grab's top-left corner (`left`, `top`) to the
// position of every record, line marks and blanks included.
void ShiftToScreen(std::span<QOutChar> records, int left, int top);

// "Options|Hilight Mode".
struct HighlightMode {
  enum class Kind { Colour, None, Reverse, Invalid };
  Kind kind;
  std::uint32_t colour;  // 0x00BBGGRR, for Colour
};
HighlightMode ParseHighlightMode(std::uint32_t value);

// The native text selection between two points: the records from the character at the
// earlier point up to the one at the later, that one not included (charAt of each, in order),
// cut out with extract. Empty when both points give the same character.
std::vector<QOutChar> NativeRange(std::span<const QOutChar> results, int pressX, int pressY, int x, int y);

// The highlight update by difference: what leaves a highlighted set and what enters it.
// Characters are compared by position, code and font.
struct HighlightChange {
  std::vector<QOutChar> leaving, entering;
};
HighlightChange HighlightDifference(std::span<const QOutChar> before, std::span<const QOutChar> after);

// The scrolling copy of a window, given how to scroll it and copy its area.
struct PageSource {
  std::function<void()> top;       // WM_VSCROLL SB_TOP, then SB_PAGEUP
  std::function<void()> pageDown;  // WM_VSCROLL SB_PAGEDOWN
  std::function<void()> pageUp;    // WM_VSCROLL SB_PAGEUP, then SB_TOP
  std::function<QBitmap()> copy;   // the area as it is now
};
// A window that keeps changing (an animation) is bounded: the scroll to the top stops after
// kMaxScrollTries copies, the pages after kMaxPages.
inline constexpr int kMaxScrollTries = 100;
inline constexpr int kMaxPages = 400;
// Scrolls to the top until two copies are equal, copies pages down until two are equal (the
// last is dropped), scrolls back (changed page-downs + 5 times) and returns the pages in order.
std::vector<QBitmap> CopyScrollingPages(const PageSource& source);

}  // namespace qlet::app

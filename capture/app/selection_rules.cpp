/*
 * Decides what a pointer gesture selects, which highlighted characters change, and how a scrolled
 * window is copied page by page, without touching the screen itself. The two trackers hold state
 * between calls and measure each move from the last press, so a press has to come first. The other
 * functions work only on their arguments, and the page copy reaches its window solely through the
 * callbacks it is given.
 */
#include "capture/app/selection_rules.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace qlet::app {

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  const ScreenRect cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
  // Ranges 0..10 and 20..30 would give left 20 and right 10; returning zeros instead makes every
  // miss compare equal.
  return cut.empty() ? ScreenRect{} : cut;
}

ScreenRect Spanning(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void ClickTracker::press(int x, int y) {
  x_ = x;
  y_ = y;
  click_ = true;
}

void ClickTracker::move(int x, int y) {
  if (std::abs(x - x_) > kClickSlack || std::abs(y - y_) > kClickSlack) click_ = false;
}

void NearFlag::press(int coordinate) {
  origin_ = coordinate;
  lastOffset_ = 0;
  near_ = true;
}

void NearFlag::move(int coordinate) {
  const int offset = coordinate - origin_;
  // A last offset of 0 has no side, so leaving the press coordinate is not a crossing.
  const bool crossed = offset == 0 || (lastOffset_ != 0 && (offset < 0) != (lastOffset_ < 0));
  if (crossed) near_ = true;
  // Tested after the crossing so that distance wins: a jump from 8 to -8 changes sign but still
  // ends clear.
  if (std::abs(offset) > kClickSlack) near_ = false;
  lastOffset_ = offset;
}

std::optional<ScreenRect> SmartProbeBox(int x, int y, const ScreenRect& client) {
  const ScreenRect box = Intersection({x - 30, y - 15, x + 30, y + 15}, client);
  // A point on the client's top-left corner keeps 30 x 15 and fails on height alone. An empty
  // intersection fails here too.
  if (box.width() < 30 || box.height() <= 15) return std::nullopt;
  return box;
}

bool PointOnText(std::span<const QOutChar> records, int x, int y) {
  for (const QOutChar& r : records) {
    if (r.code < 33) continue;
    // In whole numbers: |x - centre| < 3w/4 is |4x - (4r.x + 2w)| < 3w, and |y - centre| < h/5
    // is |10y - (10r.y + 5h)| < 2h.
    const long dx = std::labs(4L * x - (4L * r.x + 2L * r.width));
    const long dy = std::labs(10L * y - (10L * r.y + 5L * r.height));
    // Strict on both axes: with y 50 and height 20, a point at 57 gives 30 < 40 and hits, while 56
    // gives 40 and misses.
    if (dx < 3L * r.width && dy < 2L * r.height) return true;
  }
  return false;
}

void ShiftToScreen(std::span<QOutChar> records, int left, int top) {
  for (QOutChar& r : records) {
    r.x += left;
    r.y += top;
  }
}

HighlightMode ParseHighlightMode(std::uint32_t value) {
  if (value < 0x1000000) return {HighlightMode::Kind::Colour, value};
  // Only the top byte selects the mode here; the lower 24 bits are ignored.
  switch (value >> 24) {
    case 0x10:
      return {HighlightMode::Kind::None, 0};
    case 0x20:
      return {HighlightMode::Kind::Reverse, 0};
    default:
      return {HighlightMode::Kind::Invalid, 0};
  }
}

std::vector<QOutChar> NativeRange(std::span<const QOutChar> results, int pressX, int pressY, int x, int y) {
  std::size_t first = charAt(results, pressX, pressY);
  std::size_t last = charAt(results, x, y);
  if (first > last) std::swap(first, last);
  if (first == last) return {};  // also when the earlier point lies after the last character
  return extract(results, first, last);
}

namespace {

// By value: references to the packed record's fields would be misaligned.
auto key(const QOutChar& r) {
  // Size is part of the key, so a character whose width or height changed both leaves and enters.
  return std::make_tuple(std::int32_t{r.x}, std::int32_t{r.y}, int{r.code}, int{r.fontNumber}, int{r.width},
                         int{r.height});
}

std::vector<QOutChar> charactersSorted(std::span<const QOutChar> records) {
  std::vector<QOutChar> chars;
  for (const QOutChar& r : records)
    if (r.isCharacter()) chars.push_back(r);
  // set_difference needs both inputs sorted by the same order it compares with.
  std::sort(chars.begin(), chars.end(), [](const QOutChar& a, const QOutChar& b) { return key(a) < key(b); });
  return chars;
}

}  // namespace

HighlightChange HighlightDifference(std::span<const QOutChar> before, std::span<const QOutChar> after) {
  const auto less = [](const QOutChar& a, const QOutChar& b) { return key(a) < key(b); };
  const std::vector<QOutChar> old = charactersSorted(before), now = charactersSorted(after);
  HighlightChange change;
  std::set_difference(old.begin(), old.end(), now.begin(), now.end(), std::back_inserter(change.leaving), less);
  std::set_difference(now.begin(), now.end(), old.begin(), old.end(), std::back_inserter(change.entering), less);
  return change;
}

namespace {

bool samePicture(const QBitmap& a, const QBitmap& b) {
  // Two empty copies count as equal, so a source that yields only empty bitmaps ends with one
  // empty page.
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return a.equals(b);
}

}  // namespace

std::vector<QBitmap> CopyScrollingPages(const PageSource& source) {
  QBitmap previous;
  for (int tries = 0; tries < kMaxScrollTries; ++tries) {
    source.top();
    QBitmap copy = source.copy();
    // The first copy has no predecessor; without the tries test an empty one would match the
    // initial empty bitmap.
    const bool settled = tries > 0 && samePicture(copy, previous);
    previous = std::move(copy);
    if (settled) break;
  }
  std::vector<QBitmap> pages;
  // Taken even when the tries run out, so the list is never empty and back() below is valid.
  pages.push_back(source.copy());
  int changed = 0;
  while (int(pages.size()) < kMaxPages) {
    source.pageDown();
    QBitmap page = source.copy();
    if (samePicture(page, pages.back())) break;  // the last page is dropped
    pages.push_back(std::move(page));
    ++changed;
  }
  // Three pages mean two changed page-downs and thus seven page-ups.
  for (int i = 0; i < changed + 5; ++i) source.pageUp();
  return pages;
}

}  // namespace qlet::app

/*
 * Answers position queries on a run of output records and cuts pieces out of it, keeping no state
 * between calls. The queries rely on reading order, with a line start ahead of each row's
 * characters. A cut made by extract takes its end from trimBack and its heading record from
 * lineStartOf, which gives the framing that bounds expects.
 */
#include "capture/recognition/out_char.h"

#include <cstddef>

#include "capture/patterns/patterns_error.h"

// The size check in the header would still pass if two fields of equal width swapped places, so
// each offset of the stored format is pinned here as well.
static_assert(offsetof(QOutChar, x) == 0);
static_assert(offsetof(QOutChar, y) == 4);
static_assert(offsetof(QOutChar, width) == 8);
static_assert(offsetof(QOutChar, height) == 10);
static_assert(offsetof(QOutChar, code) == 12);
static_assert(offsetof(QOutChar, sizeCode) == 13);
static_assert(offsetof(QOutChar, fontNumber) == 14);
static_assert(offsetof(QOutChar, colour) == 16);
static_assert(offsetof(QOutChar, breaks) == 20);
static_assert(offsetof(QOutChar, flags) == 21);

QOutRect bounds(std::span<const QOutChar> range) {
  if (range.empty()) return {};
  QLET_ASSERT(range.size() >= 3);
  const QOutChar& first = range[1];
  const QOutChar& last = range[range.size() - 2];
  QLET_ASSERT(first.isCharacter() && last.isCharacter());
  // Just the two end characters count, so a cut over several rows can have right less than left:
  // from a 'c' at x 38 to a 'd' at x 26, 6 wide, left is 38 and right 32.
  return {first.x, first.y, last.x + last.width, last.y + last.height};
}

std::size_t charAt(std::span<const QOutChar> range, std::int32_t x, std::int32_t y) {
  for (std::size_t i = 0; i < range.size(); ++i) {
    const QOutChar& r = range[i];
    if (!r.isCharacter()) continue;
    // 64-bit sums: a record near the end of the 32-bit range must not wrap round.
    if (r.y > y || (y < std::int64_t{r.y} + r.height && std::int64_t{r.x} + r.width > x)) return i;
  }
  return range.size();
}

std::size_t trimBack(std::span<const QOutChar> range, std::size_t pos) {
  QLET_ASSERT(pos <= range.size());
  while (pos > 0 && !range[pos - 1].isCharacter()) --pos;
  return pos;
}

std::optional<std::size_t> lineStartOf(std::span<const QOutChar> range, std::size_t pos) {
  if (pos == 0 || pos >= range.size()) return std::nullopt;
  QLET_ASSERT(range[pos].isCharacter());
  for (std::size_t i = pos; i-- > 0;)
    if (range[i].isLineStart()) return i;
  QLET_ASSERT(false);
  return std::nullopt;
}

std::vector<QOutChar> extract(std::span<const QOutChar> range, std::size_t first, std::size_t last) {
  QLET_ASSERT(first <= last && last <= range.size());
  if (first == last || first == range.size()) return {};
  std::size_t stop = trimBack(range, last);
  // With no character in the cut, trimBack runs back to first or beyond it; this keeps the
  // subtraction below from wrapping.
  QLET_ASSERT(first < stop);
  // A cut that starts at the very first record starts at a line start, never a character.
  QLET_ASSERT(first > 0);
  std::optional<std::size_t> start = lineStartOf(range, first);
  std::vector<QOutChar> out;
  out.reserve(stop - first + 2);
  out.push_back(range[*start]);
  out.insert(out.end(), range.begin() + static_cast<std::ptrdiff_t>(first),
             range.begin() + static_cast<std::ptrdiff_t>(stop));
  QOutChar end;
  end.code = kOutLineEnd;
  out.push_back(end);
  return out;
}

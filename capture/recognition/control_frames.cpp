#include "capture/recognition/control_frames.h"

#include <algorithm>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/colour.h"

namespace {

// A frame's side is at least this tall, its edges at least this long.
constexpr std::int32_t kMinSide = 6;
constexpr std::int32_t kMinEdge = 5;
// A rounded corner sets an edge this far past the side's end, and this far beside it.
constexpr std::int32_t kMaxCornerRows = 3;
constexpr std::int32_t kMaxCornerColumns = 4;
// A dotted line holds at least this many dots.
constexpr int kMinDots = 8;
// and a dotted side, as tall as a line of text, at least this many.
constexpr int kMinColumnDots = 5;
// A focus rectangle's side touching text holds at least this many dots in the line image.
constexpr std::size_t kMinSideDots = 4;

std::span<const QRun> runsOf(std::span<const QRun> runs, std::int32_t x0, std::int32_t x1) {
  const auto first =
      std::lower_bound(runs.begin(), runs.end(), x0, [](const QRun& r, std::int32_t x) { return r.x < x; });
  const auto last =
      std::lower_bound(first, runs.end(), x1, [](const QRun& r, std::int32_t x) { return r.x < x; });
  return {first, last};
}

struct InkTest {
  const QBitmap& bitmap;
  std::uint32_t ink;
  bool operator()(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height() &&
           sameZoneColour(bitmap.colour(x, y), ink);
  }
};

// Whether row y holds an edge of a frame whose side is column x, on side `side` (+1 right,
// -1 left): a line of ink beginning one to four columns away and running away from the column,
// no ink over the column nor next to it on its other side (the combo box's own border may
// stand two columns past its button).
bool edgeBeside(const InkTest& isInk, std::int32_t x, std::int32_t y, int side) {
  if (isInk(x, y) || isInk(x - side, y)) return false;
  for (std::int32_t d = 1; d <= kMaxCornerColumns; ++d) {
    if (!isInk(x + side * d, y)) continue;
    for (std::int32_t k = 1; k < kMinEdge; ++k)
      if (!isInk(x + side * (d + k), y)) return false;
    return true;
  }
  return false;
}

bool edgeNear(const InkTest& isInk, std::int32_t x, std::int32_t end, int step, int side) {
  for (std::int32_t r = 1; r <= kMaxCornerRows; ++r)
    if (edgeBeside(isInk, x, end + step * r, side)) return true;
  return false;
}

}  // namespace

bool isFrameSides(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                  std::uint32_t ink) {
  const std::span<const QRun> word = runsOf(runs, x0, x1);
  if (word.empty()) return false;
  const InkTest isInk{bitmap, ink};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const QRun& r = word[i];
    if (i > 0 && word[i - 1].x == r.x) return false;  // a column of more than one run
    if (r.length < kMinSide) return false;
    const std::int32_t top = r.y, bottom = r.y + r.length - 1;
    bool side = false;
    for (int s : {1, -1}) side = side || (edgeNear(isInk, r.x, top, -1, s) && edgeNear(isInk, r.x, bottom, 1, s));
    if (!side) return false;
  }
  return true;
}

bool isDotsOfDottedLines(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                         std::uint32_t ink) {
  const std::span<const QRun> word = runsOf(runs, x0, x1);
  if (word.empty()) return false;
  const InkTest isInk{bitmap, ink};
  // The dots of the chain through (x, y) along (dx, dy): single pixels two apart, nothing
  // between.
  const auto chain = [&](std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
    int dots = 1;
    for (int step : {1, -1})
      for (std::int32_t k = 1;
           !isInk(x + step * dx * (2 * k - 1), y + step * dy * (2 * k - 1)) && isInk(x + step * dx * 2 * k, y + step * dy * 2 * k);
           ++k)
        ++dots;
    return dots;
  };
  return std::all_of(word.begin(), word.end(), [&](const QRun& r) {
    return r.length == 1 && (chain(r.x, r.y, 1, 0) >= kMinDots || chain(r.x, r.y, 0, 1) >= kMinColumnDots);
  });
}

std::vector<std::int32_t> dottedColumns(const QArline& line) {
  std::vector<QRun> runs;
  line.arle().toRuns(runs);
  std::vector<std::int32_t> columns;
  for (std::size_t i = 0; i < runs.size();) {
    std::size_t end = i + 1;
    bool dotted = runs[i].length == 1;
    for (; end < runs.size() && runs[end].x == runs[i].x; ++end)
      dotted = dotted && runs[end].length == 1 && runs[end].y == runs[end - 1].y + 2;
    if (dotted && end - i >= kMinSideDots) columns.push_back(runs[i].x);
    i = end;
  }
  return columns;
}

QArline withoutColumns(const QArline& line, const std::vector<std::int32_t>& columns) {
  std::vector<QRun> runs;
  line.arle().toRuns(runs);
  std::erase_if(runs, [&](const QRun& r) { return std::binary_search(columns.begin(), columns.end(), r.x); });
  return withRuns(line, std::move(runs));
}

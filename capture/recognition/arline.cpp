#include "capture/recognition/arline.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <memory>
#include <ranges>

#include "capture/patterns/patterns_error.h"
#include "capture/recognition/ars_set.h"

namespace {

// Zones this tall are not glyphs of a text line: they add nothing to the profile.
constexpr std::int32_t kTallZone = 40;
constexpr std::size_t kReservedRuns = 2000;
// A text line is drawn in a few colours, an antialiased one in a few dozen shades. A line of a
// photograph or of noise splits into thousands of colours of a pixel or two each, and every
// one would be sought as a line image of its own: beyond this many colours, only the colours
// with the most zones are kept.
constexpr std::size_t kMaxLineColours = 256;

// One bit per position of the zones ordered by line and by colour, set where a colour group
// starts: an eighth of a byte per zone where the colours themselves took four (a picture of
// noise has a zone per pixel, and every page of fresh memory costs the system a fault).
class GroupStarts {
 public:
  explicit GroupStarts(std::size_t positions) : words_(positions / 64 + 1, 0) {}
  void mark(std::size_t k) { words_[k / 64] |= std::uint64_t(1) << (k % 64); }
  // The first group start after k, or `stop` when none comes before it.
  std::size_t next(std::size_t k, std::size_t stop) const {
    for (std::size_t at = k + 1; at < stop; at = (at / 64 + 1) * 64)
      if (const std::uint64_t rest = words_[at / 64] >> (at % 64))
        return std::min(stop, at + std::size_t(std::countr_zero(rest)));
    return stop;
  }

 private:
  std::vector<std::uint64_t> words_;
};

// Sorts zone numbers by colour, keeping the order of equal colours, and marks where each colour
// starts (`numbers` stands at position `at` of `starts`). The colour and number are sorted
// together as one key, so that the colours are fetched once rather than on every pass (a
// picture of noise has a zone per pixel, read from all over memory): a stable radix sort on the
// colour bytes that skips the bytes all colours share; `keys` is its buffer.
template <typename ColourOf>
void sortByColour(std::span<std::uint32_t> numbers, GroupStarts& starts, std::size_t at,
                  const ColourOf& colourOf, std::vector<std::uint64_t>& keys) {
  const std::size_t count = numbers.size();
  keys.resize(2 * count);
  std::span<std::uint64_t> from(keys.data(), count), to(keys.data() + count, count);
  for (std::size_t k = 0; k < count; ++k) from[k] = std::uint64_t(colourOf(numbers[k])) << 32 | numbers[k];
  if (count < 64) {
    std::stable_sort(from.begin(), from.end(),
                     [](std::uint64_t a, std::uint64_t c) { return a >> 32 < c >> 32; });
  } else {
    std::size_t counts[257];
    for (int shift = 32; shift < 64; shift += 8) {
      std::fill(std::begin(counts), std::end(counts), 0);
      for (const std::uint64_t key : from) ++counts[((key >> shift) & 0xFF) + 1];
      if (std::find(std::begin(counts) + 1, std::end(counts), count) != std::end(counts)) continue;
      for (std::size_t k = 1; k < 257; ++k) counts[k] += counts[k - 1];
      for (const std::uint64_t key : from) to[counts[(key >> shift) & 0xFF]++] = key;
      std::swap(from, to);
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    numbers[k] = std::uint32_t(from[k]);
    if (k == 0 || from[k] >> 32 != from[k - 1] >> 32) starts.mark(at + k);
  }
}

std::int32_t gapAfter(const QLine& hill) {
  return hill.end - hill.floor;
}

}  // namespace

namespace {

// Pictures beside text (the icon of a message box, a program's logo) are drawn in gradients:
// nearly every pixel is a colour that no more than two other zones of the box have, and such
// specks make up patches of a hundred pixels and more. The profile counts every zone alike, so
// a patch outweighs the glyphs of the lines beside it and fills the gap between them (the two
// lines beside a message box's warning icon became one hill 37 rows tall). Smoothed glyphs have
// such specks too, but each glyph's core and the shades it shares with other glyphs cut them
// apart. In the corpora the largest patch (specks touching by side or corner) on smoothed text
// holds 114 (ClearType Liberation Sans 11), every picture beside text 138 or more.
constexpr std::size_t kPicturePatch = 128;
constexpr std::size_t kSpeckColourZones = 3;  // a speck's colour is of at most this many zones
constexpr std::int32_t kSpeckPixels = 2;      // and a speck at most this many pixels
// A box of more zones than this is a photograph or noise rather than a dialog, and its lines
// are noise whatever the profile says: looking for patches there would cost more than the rest
// of the line stage (a picture of noise has a zone per pixel).
constexpr std::size_t kMostPictureZones = std::size_t(1) << 16;

// Which zones (by position in `zones`) are specks of a patch of at least kPicturePatch pixels.
template <typename Zones, typename ZoneAt>
std::vector<bool> pictureSpecks(const Zones& zones, ZoneAt zoneAt) {
  const std::size_t count = std::size_t(std::ranges::distance(zones));
  std::vector<bool> specks(count, false);
  if (count < kPicturePatch / kSpeckPixels || count > kMostPictureZones) return specks;
  std::vector<std::uint32_t> colours;
  colours.reserve(count);
  for (const auto& item : zones) colours.push_back(zoneAt(item)->colour);
  std::sort(colours.begin(), colours.end());
  const auto rareColour = [&colours](std::uint32_t colour) {
    const auto range = std::equal_range(colours.begin(), colours.end(), colour);
    return std::size_t(range.second - range.first) <= kSpeckColourZones;
  };
  // The specks' pixels, each with its zone's position, and their rectangle.
  struct Pixel {
    std::int32_t x, y;
    std::uint32_t zone;
  };
  std::vector<Pixel> pixels;
  std::size_t position = 0;
  for (const auto& item : zones) {
    const QZone* zone = zoneAt(item);
    // At most two pixels within its rectangle: the zone is its whole rectangle.
    if ((zone->x1() - zone->x0()) * (zone->y1() - zone->y0()) <= kSpeckPixels && rareColour(zone->colour))
      for (std::int32_t y = zone->y0(); y < zone->y1(); ++y)
        for (std::int32_t x = zone->x0(); x < zone->x1(); ++x)
          pixels.push_back({x, y, std::uint32_t(position)});
    ++position;
  }
  if (pixels.size() < kPicturePatch) return specks;
  std::int32_t x0 = pixels[0].x, y0 = pixels[0].y, x1 = x0 + 1, y1 = y0 + 1;
  for (const Pixel& p : pixels) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x + 1);
    y1 = std::max(y1, p.y + 1);
  }
  // A grid of the specks' pixels over that rectangle: the zone's position plus one, 0 for none.
  const std::size_t width = std::size_t(x1 - x0), height = std::size_t(y1 - y0);
  std::vector<std::uint32_t> grid(width * height, 0);
  const auto cellOf = [&](const Pixel& p) { return std::size_t(p.y - y0) * width + std::size_t(p.x - x0); };
  for (const Pixel& p : pixels) grid[cellOf(p)] = p.zone + 1;
  std::vector<std::uint32_t> patch;
  std::vector<std::size_t> stack;
  for (const Pixel& seed : pixels) {
    if (grid[cellOf(seed)] == 0) continue;
    patch.clear();
    stack.assign(1, cellOf(seed));
    patch.push_back(grid[cellOf(seed)] - 1);
    grid[cellOf(seed)] = 0;
    while (!stack.empty()) {
      const std::size_t cell = stack.back();
      stack.pop_back();
      const std::size_t cx = cell % width, cy = cell / width;
      for (std::size_t ny = cy > 0 ? cy - 1 : cy; ny <= std::min(cy + 1, height - 1); ++ny)
        for (std::size_t nx = cx > 0 ? cx - 1 : cx; nx <= std::min(cx + 1, width - 1); ++nx)
          if (std::uint32_t& zone = grid[ny * width + nx]; zone != 0) {
            patch.push_back(zone - 1);
            zone = 0;
            stack.push_back(ny * width + nx);
          }
    }
    if (patch.size() >= kPicturePatch)
      for (const std::uint32_t zone : patch) specks[zone] = true;
  }
  return specks;
}

template <typename Zones, typename ZoneAt>
std::vector<std::int32_t> profileOf(const Zones& zones, ZoneAt zoneAt, std::int32_t y0, std::int32_t y1) {
  const std::int32_t rows = y1 - y0;
  std::vector<std::int32_t> profile(std::size_t(rows) + 2, 0);
  const std::vector<bool> picture = pictureSpecks(zones, zoneAt);
  std::size_t position = 0;
  for (const auto& item : zones) {
    const QZone* zone = zoneAt(item);
    if (picture[position++]) continue;
    const std::int32_t c = zone->y0() - y0;
    const std::int32_t d = zone->y1() - y0 + 1;
    const std::int32_t h = d - c;
    if (c < 0 || d >= rows || h >= kTallZone) continue;
    const std::int32_t e = 100 / h;
    profile[std::size_t(c)] += e;
    profile[std::size_t(c + h / 2)] -= e;
    profile[std::size_t(d - h / 2)] -= e;
    profile[std::size_t(d)] += e;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 1; i < profile.size(); ++i) profile[i] += profile[i - 1];
    QLET_ASSERT(profile.back() == 0);
  }
  return profile;
}

std::list<QLine> hillsOf(std::span<const std::int32_t> profile) {
  std::list<QLine> hills = findHills(profile);
  absorbTinyHills(hills);
  uniteAdjacentLines(hills);
  return hills;
}

}  // namespace

std::vector<std::int32_t> lineProfile(std::span<const QZone* const> zones, std::int32_t y0, std::int32_t y1) {
  return profileOf(
      zones, [](const QZone* zone) { return zone; }, y0, y1);
}

std::list<QLine> findHills(std::span<const std::int32_t> profile) {
  std::list<QLine> hills;
  if (profile.empty()) return hills;
  const std::size_t last = profile.size() - 1;
  std::size_t i = 0;
  while (i < last && profile[i] == 0) ++i;
  while (i < last) {
    QLine hill;
    hill.start = std::int32_t(i);
    hill.startValue = profile[i];
    while (i < last && profile[i + 1] >= profile[i]) ++i;
    hill.peak = std::int32_t(i);
    hill.peakValue = profile[i];
    while (i < last && profile[i + 1] <= profile[i]) ++i;
    hill.end = std::int32_t(i);
    hill.endValue = profile[i];
    std::size_t floor = i;
    while (floor > std::size_t(hill.start) && profile[floor - 1] == profile[floor]) --floor;
    hill.floor = std::int32_t(floor);
    hills.push_back(hill);
  }
  return hills;
}

void uniteHills(const QLine& earlier, QLine& later) {
  later.start = earlier.start;
  later.startValue = earlier.startValue;
  if (earlier.peakValue > later.peakValue) {
    later.peak = earlier.peak;
    later.peakValue = earlier.peakValue;
  }
}

void absorbTinyHills(std::list<QLine>& hills) {
  if (hills.size() < 2) return;
  constexpr std::int64_t kNoNeighbour = std::numeric_limits<std::int64_t>::max();
  constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();
  // The start a hill had before a tiny one went into it: its own rows decide whether it is tiny
  // too (a caret's end standing above a line, with the dot of an i under it, makes two such
  // hills one above the other).
  std::int32_t ownStart = kNone;
  std::int32_t ownStartValue = 0;
  auto it = hills.begin();
  while (it != hills.end()) {
    const std::int32_t start = ownStart != kNone ? ownStart : it->start;
    // A hill after another starts on the last empty row of the valley between them; the first
    // hill of a box starts on its first row of ink.
    const bool emptyStart = (ownStart != kNone ? ownStartValue : it->startValue) == 0;
    ownStart = kNone;
    const auto successor = std::next(it);
    const bool hasPredecessor = it != hills.begin();
    const bool hasSuccessor = successor != hills.end();
    const auto predecessor = hasPredecessor ? std::prev(it) : hills.end();
    const std::int64_t before = hasPredecessor ? gapAfter(*predecessor) : kNoNeighbour;
    const std::int64_t after = hasSuccessor ? gapAfter(*it) : kNoNeighbour;
    const bool toSuccessor = after <= before;
    if (toSuccessor ? !hasSuccessor : !hasPredecessor) {
      ++it;
      continue;
    }
    const QLine& neighbour = toSuccessor ? *successor : *predecessor;
    const std::int64_t gap = toSuccessor ? after : before;
    const std::int32_t h = it->floor - start;
    // Two rows of ink are tiny wherever the hill starts. The dots of a tab's i with the top
    // row of the b beside them make such a hill; it starts on an empty row when a speck of the
    // tab's frame on the box's top row made a hill before it, and stayed a line of its own
    // ("Lbrares" in every winecfg tab strip).
    const std::int32_t inked = h - (emptyStart ? 1 : 0);
    const bool tiny = std::int64_t(it->peakValue) <= 2 * std::int64_t(neighbour.peakValue) &&
                      ((h == 1 && gap <= 2) || ((h == 2 || inked == 2) && gap <= 4));
    if (!tiny) {
      ++it;
    } else if (toSuccessor) {
      // This hill goes into its successor, which is examined next.
      ownStart = successor->start;
      ownStartValue = successor->startValue;
      uniteHills(*it, *successor);
      it = hills.erase(it);
    } else {
      uniteHills(*predecessor, *it);
      hills.erase(predecessor);
      ++it;
    }
  }
}

void uniteAdjacentLines(std::list<QLine>& hills) {
  if (hills.empty()) return;
  auto it = std::next(hills.begin());
  while (it != hills.end()) {
    const auto p = std::prev(it);
    const std::int64_t rise = std::int64_t(p->endValue) - p->startValue;
    const bool unite = gapAfter(*p) <= 3 && it->floor - p->start < 40 &&
                       std::int64_t(std::min(p->peakValue, it->peakValue)) - p->startValue <= 3 * rise &&
                       rise > 19;
    if (unite) {
      uniteHills(*p, *it);
      hills.erase(p);
    }
    ++it;
  }
}

QLineMap::QLineMap(std::span<const QZone* const> zones, std::int32_t y0, std::int32_t y1) : y0_(y0), y1_(y1) {
  fill(hillsOf(lineProfile(zones, y0, y1)));
}

QLineMap::QLineMap(const std::list<QLine>& hills, std::int32_t y0, std::int32_t y1) : y0_(y0), y1_(y1) {
  fill(hills);
}

void QLineMap::fill(const std::list<QLine>& hills) {
  const std::int32_t rows = std::max(y1_ - y0_, 0);
  ids_.assign(std::size_t(rows), 0);
  for (const QLine& hill : hills) {
    const std::int32_t e = std::min(hill.floor, rows);
    QLET_ASSERT(hill.start <= e);
    for (std::int32_t row = hill.start; row < e; ++row) ids_[std::size_t(row)] = e;
  }
}

std::int32_t QLineMap::lineOf(std::int32_t y) const {
  if (ids_.empty()) return 0;
  if (y <= y0_) return ids_.front();
  if (y >= y1_) return ids_.back();
  return ids_[std::size_t(y - y0_)];
}

Rearle::Rearle() {
  runs_.reserve(kReservedRuns);
}

void Rearle::add(const QArle& arle) {
  QLET_ASSERT(!built_);
  arle.toRuns(runs_);
}

QArle Rearle::build() {
  QLET_ASSERT(!built_);
  built_ = true;
  return QArle::fromRuns(std::span<QRun>(runs_), writer_);
}

void Rearle::clear() {
  runs_.clear();
  built_ = false;
}

std::size_t repetitionLength(std::span<const std::uint8_t> bytes, std::size_t period) {
  std::size_t longest = 0;
  std::size_t current = 0;
  for (std::size_t i = period; i < bytes.size(); ++i) {
    current = bytes[i] == bytes[i - period] ? current + 1 : 0;
    longest = std::max(longest, current);
  }
  return longest;
}

bool isRegular(std::span<const std::uint8_t> arle) {
  return repetitionLength(arle, 2) < 40 && repetitionLength(arle, 4) < 80;
}

void buildLines(QArsSet& set) {
  set.sortBoxes();
  set.buildBoxMap();

  const std::vector<QBox>& boxes = set.boxes();
  const QZoneList& zones = set.zones();
  const std::size_t zoneCount = zones.size();
  // The arrays of a number per zone are written whole before they are read: they are not
  // cleared first (a photograph's hold millions of numbers, and every page of fresh memory
  // costs the system a fault).
  const auto numbersFor = [](std::size_t count) {
    return std::make_unique_for_overwrite<std::uint32_t[]>(count);
  };
  // The zone numbers box after box, each box's in emission order: a stable counting sort by
  // box. Numbers rather than records or pointers: a picture of noise has a zone per pixel. Only
  // the whole bitmap (noise, photographs without boxes) holds its zones in emission order as
  // they are.
  const bool wholeBitmapOnly = boxes.size() == 2;
  std::vector<std::uint32_t> boxStart(boxes.size() + 1, 0);
  std::unique_ptr<std::uint32_t[]> order;
  // The zone numbers of each box line by line, each line's by colour, at the box's place.
  std::unique_ptr<std::uint32_t[]> keyed;
  if (wholeBitmapOnly) {
    boxStart[2] = std::uint32_t(zoneCount);  // box 0 stands for no box
    keyed = numbersFor(zoneCount);
  } else {
    // Each zone's box, found once: the box map costs more than the rest of a pass.
    std::unique_ptr<std::uint32_t[]> zoneBoxes = numbersFor(zoneCount);
    for (std::size_t n = 0; n < zoneCount; ++n) zoneBoxes[n] = std::uint32_t(set.boxOf(zones[n]));
    for (std::size_t n = 0; n < zoneCount; ++n) ++boxStart[zoneBoxes[n] + 1];
    for (std::size_t b = 1; b < boxStart.size(); ++b) boxStart[b] += boxStart[b - 1];
    order = numbersFor(zoneCount);
    std::vector<std::uint32_t> next(boxStart.begin(), boxStart.end() - 1);
    for (std::size_t n = 0; n < zoneCount; ++n) order[next[zoneBoxes[n]]++] = std::uint32_t(n);
    keyed = std::move(zoneBoxes);  // the boxes are done with: their array takes the zones by line
  }
  GroupStarts starts(zoneCount);
  std::vector<std::uint64_t> colourKeys;

  // The zones of each line id of a box, ordered by colour: positions first..stop of `keyed`.
  // Every box's are found before any line is made, so that the line array is sized once (a
  // photograph makes tens of thousands of lines in dozens of boxes).
  struct ZoneRow {
    std::uint32_t first, stop;
    std::uint32_t box;
    std::int32_t id;
    std::size_t colours;
  };
  std::vector<ZoneRow> rows;
  std::size_t lineCount = 0;
  const auto findRows = [&](std::size_t b, const auto& slice) {
    const QBox& box = boxes[b];
    const auto zoneAt = [&zones](std::uint32_t n) { return &zones[n]; };
    const QLineMap map(hillsOf(profileOf(slice, zoneAt, box.y0, box.y1)), box.y0, box.y1);
    const auto lineOf = [&](std::uint32_t n) {
      const QZone& zone = zones[n];
      return map.lineOf((zone.y0() + zone.y1()) / 2);
    };

    // Order the zones by line with a stable counting sort that reads them in emission order,
    // then the zones of each line by exact colour; equal colours keep their emission order.
    // Line ids are rows of the box counted from its top, 0 for rows of no line (never read).
    const std::size_t lineIds = std::size_t(std::max(box.y1 - box.y0, 0)) + 1;
    std::vector<std::uint32_t> lineStart(lineIds + 1, 0);
    lineStart[0] = boxStart[b];
    for (const std::uint32_t n : slice) ++lineStart[std::size_t(lineOf(n)) + 1];
    for (std::size_t k = 1; k <= lineIds; ++k) lineStart[k] += lineStart[k - 1];
    {
      std::vector<std::uint32_t> next(lineStart.begin(), lineStart.end() - 1);
      for (const std::uint32_t n : slice) keyed[next[std::size_t(lineOf(n))]++] = n;
    }
    for (std::size_t id = 1; id < lineIds; ++id) {
      const std::size_t first = lineStart[id], stop = lineStart[id + 1];
      if (first == stop) continue;
      sortByColour(
          std::span(keyed.get() + first, stop - first), starts, first,
          [&zones](std::uint32_t n) { return zones[n].colour; }, colourKeys);
      std::size_t colours = 0;
      for (std::size_t g = first; g < stop; g = starts.next(g, stop)) ++colours;
      rows.push_back(
          {std::uint32_t(first), std::uint32_t(stop), std::uint32_t(b), std::int32_t(id), colours});
      lineCount += std::min(colours, kMaxLineColours);
    }
  };
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    if (boxStart[b] == boxStart[b + 1] || !boxes[b].on) continue;
    if (order)
      findRows(b, std::span<const std::uint32_t>(order.get() + boxStart[b], order.get() + boxStart[b + 1]));
    else
      findRows(b, std::views::iota(boxStart[b], boxStart[b + 1]));
  }
  order.reset();

  std::vector<QArline>& arlines = set.arlines();
  arlines.reserve(arlines.size() + lineCount);
  Rearle rearle;
  const auto addLine = [&](const ZoneRow& row, std::size_t first, std::size_t stop) {
    const auto placed = [&](std::size_t k) {
      const QZone& zone = zones[keyed[k]];
      const std::span<const std::uint8_t> bytes = zone.bytes();
      return QArle::borrowed(bytes.data(), bytes.data() + bytes.size(), zone.x, zone.y);
    };
    // A line of one zone (most colours of a photograph) is that zone's arle as it stands.
    QArle merged;
    if (stop - first == 1) {
      merged = placed(first);
    } else {
      rearle.clear();
      for (std::size_t k = first; k < stop; ++k) rearle.add(placed(k));
      merged = rearle.build();
    }
    QArline line;
    const QArleBox extent = merged.box();
    line.bytes.assign(merged.begin(), merged.end());
    line.originX = merged.originX();
    line.originY = merged.originY();
    line.colour = zones[keyed[first]].colour;
    line.x0 = line.originX;
    line.y0 = line.originY - extent.originRow;
    line.x1 = line.x0 + extent.width;
    line.y1 = line.y0 + extent.height;
    line.box = int(row.box);
    line.boxY0 = boxes[row.box].y0;
    line.line = row.id;
    arlines.push_back(std::move(line));
  };
  for (const ZoneRow& row : rows) {
    if (row.colours <= kMaxLineColours) {
      for (std::size_t g = row.first; g < row.stop;) {
        const std::size_t stop = starts.next(g, row.stop);
        addLine(row, g, stop);
        g = stop;
      }
      continue;
    }
    // The colours with the most zones (the earlier of equal ones), in colour order.
    struct Group {
      std::size_t first, stop;
    };
    const auto better = [](const Group& a, const Group& c) {
      return a.stop - a.first != c.stop - c.first ? a.stop - a.first > c.stop - c.first : a.first < c.first;
    };
    // `better` is a total order, so the selection keeps the same groups whatever the method.
    std::vector<Group> kept;
    kept.reserve(row.colours);
    for (std::size_t g = row.first; g < row.stop; g = kept.back().stop)
      kept.push_back({g, starts.next(g, row.stop)});
    std::nth_element(kept.begin(), kept.begin() + kMaxLineColours, kept.end(), better);
    kept.resize(kMaxLineColours);
    std::sort(kept.begin(), kept.end(), [](const Group& a, const Group& c) { return a.first < c.first; });
    for (const Group& group : kept) addLine(row, group.first, group.stop);
  }
  set.releaseZones();
}

QArline withRuns(const QArline& line, std::vector<QRun> runs) {
  QArline bare = line;
  const QArle arle = QArle::fromRuns(std::move(runs));
  bare.bytes.assign(arle.begin(), arle.end());
  bare.originX = arle.originX();
  bare.originY = arle.originY();
  return bare;
}

#include "capture/recognition/arline.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>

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

std::int32_t gapAfter(const QLine& hill) {
  return hill.end - hill.floor;
}

}  // namespace

namespace {

template <typename Zones, typename ZoneAt>
std::vector<std::int32_t> profileOf(const Zones& zones, ZoneAt zoneAt, std::int32_t y0, std::int32_t y1) {
  const std::int32_t rows = y1 - y0;
  std::vector<std::int32_t> profile(std::size_t(rows) + 2, 0);
  for (const auto& item : zones) {
    const QZone* zone = zoneAt(item);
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
  return profileOf(zones, [](const QZone* zone) { return zone; }, y0, y1);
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
  auto it = hills.begin();
  while (it != hills.end()) {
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
    const std::int32_t h = it->floor - it->start;
    const bool tiny = std::int64_t(it->peakValue) <= 2 * std::int64_t(neighbour.peakValue) &&
                      ((h == 1 && gap <= 2) || (h == 2 && gap <= 4));
    if (!tiny) {
      ++it;
    } else if (toSuccessor) {
      // This hill goes into its successor, which is examined next.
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
  return QArle::fromRuns(runs_);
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

  // Stable counting sort of the zone numbers by box: zones of one box keep their emission
  // order. Numbers rather than records or pointers: a picture of noise has a zone per pixel.
  const std::vector<QBox>& boxes = set.boxes();
  const std::deque<QZone>& zones = set.zones();
  std::vector<std::uint32_t> boxStart(boxes.size() + 1, 0);
  for (const QZone& zone : zones) ++boxStart[std::size_t(set.boxOf(zone)) + 1];
  std::size_t largest = 0;
  for (std::size_t b = 1; b < boxStart.size(); ++b) {
    largest = std::max<std::size_t>(largest, boxStart[b]);
    boxStart[b] += boxStart[b - 1];
  }
  std::vector<std::uint32_t> order(zones.size());
  {
    std::vector<std::uint32_t> next(boxStart.begin(), boxStart.end() - 1);
    std::uint32_t n = 0;
    for (const QZone& zone : zones) order[next[std::size_t(set.boxOf(zone))]++] = n++;
  }
  std::vector<std::uint32_t> scratch;
  scratch.reserve(largest);

  std::vector<QArline>& arlines = set.arlines();
  Rearle rearle;
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const std::span<std::uint32_t> slice(order.data() + boxStart[b], order.data() + boxStart[b + 1]);
    const QBox& box = boxes[b];
    if (slice.empty() || !box.on) continue;
    const auto zoneAt = [&zones](std::uint32_t n) { return &zones[n]; };
    const QLineMap map(hillsOf(profileOf(slice, zoneAt, box.y0, box.y1)), box.y0, box.y1);
    const auto lineOf = [&](std::uint32_t n) {
      const QZone& zone = zones[n];
      return map.lineOf((zone.y0() + zone.y1()) / 2);
    };

    // Order the zones by line, then by exact colour, then by emission: a stable radix sort,
    // least significant key first (the colour byte by byte, then the line). Each pass moves
    // the numbers between the slice and the scratch; a key that is the same for every zone is
    // no pass at all.
    std::span<std::uint32_t> from = slice;
    scratch.resize(slice.size());
    std::span<std::uint32_t> to(scratch);
    std::vector<std::uint32_t> counts;
    const auto pass = [&](std::size_t buckets, const auto& keyOf) {
      counts.assign(buckets + 1, 0);
      for (const std::uint32_t n : from) ++counts[std::size_t(keyOf(n)) + 1];
      for (std::size_t k = 1; k <= buckets; ++k)
        if (counts[k] == from.size()) return;
      for (std::size_t k = 1; k <= buckets; ++k) counts[k] += counts[k - 1];
      for (const std::uint32_t n : from) to[counts[std::size_t(keyOf(n))]++] = n;
      std::swap(from, to);
    };
    for (const int shift : {0, 8, 16, 24})
      pass(256, [&](std::uint32_t n) { return (zones[n].colour >> shift) & 0xFF; });
    // Line ids are rows of the box counted from its top, 0 for rows of no line.
    const std::size_t lineIds = std::size_t(std::max(box.y1 - box.y0, 0)) + 1;
    pass(lineIds, lineOf);
    // The other buffer now holds each zone's line.
    std::span<std::uint32_t> keyedLine = from.data() == slice.data() ? std::span<std::uint32_t>(scratch) : slice;
    const std::span<const std::uint32_t> keyed = from;
    for (std::size_t k = 0; k < keyed.size(); ++k) keyedLine[k] = std::uint32_t(lineOf(keyed[k]));
    const auto lineAt = [&](std::size_t k) { return std::int32_t(keyedLine[k]); };
    const auto colourAt = [&](std::size_t k) { return zones[keyed[k]].colour; };

    const auto groupEnd = [&](std::size_t first) {
      std::size_t stop = first + 1;
      while (stop < keyed.size() && lineAt(stop) == lineAt(first) && colourAt(stop) == colourAt(first)) ++stop;
      return stop;
    };
    const auto addLine = [&](std::size_t first, std::size_t stop) {
      rearle.clear();
      for (std::size_t k = first; k < stop; ++k) {
        const QZone& zone = zones[keyed[k]];
        const std::span<const std::uint8_t> bytes = zone.fly->bytes();
        rearle.add(QArle::borrowed(bytes.data(), bytes.data() + bytes.size(), zone.x, zone.y));
      }
      QArline line;
      const QArle merged = rearle.build();
      const QArleBox extent = merged.box();
      line.bytes.assign(merged.begin(), merged.end());
      line.originX = merged.originX();
      line.originY = merged.originY();
      line.colour = colourAt(first);
      line.x0 = line.originX;
      line.y0 = line.originY - extent.originRow;
      line.x1 = line.x0 + extent.width;
      line.y1 = line.y0 + extent.height;
      line.box = int(b);
      line.boxY0 = box.y0;
      line.line = lineAt(first);
      arlines.push_back(std::move(line));
    };

    for (std::size_t lineFirst = 0; lineFirst < keyed.size();) {
      std::size_t lineStop = lineFirst + 1;
      while (lineStop < keyed.size() && lineAt(lineStop) == lineAt(lineFirst)) ++lineStop;
      if (lineAt(lineFirst) != 0) {
        std::size_t colours = 0;
        for (std::size_t g = lineFirst; g < lineStop; g = groupEnd(g)) ++colours;
        if (colours <= kMaxLineColours) {
          for (std::size_t g = lineFirst; g < lineStop;) {
            const std::size_t stop = groupEnd(g);
            addLine(g, stop);
            g = stop;
          }
        } else {
          // The colours with the most zones (the earlier of equal ones), in colour order.
          struct Group {
            std::size_t first, stop;
          };
          const auto better = [](const Group& a, const Group& c) {
            return a.stop - a.first != c.stop - c.first ? a.stop - a.first > c.stop - c.first
                                                        : a.first < c.first;
          };
          // `better` is a total order, so the selection keeps the same groups whatever the method.
          std::vector<Group> kept;
          kept.reserve(colours);
          for (std::size_t g = lineFirst; g < lineStop; g = kept.back().stop) kept.push_back({g, groupEnd(g)});
          std::nth_element(kept.begin(), kept.begin() + kMaxLineColours, kept.end(), better);
          kept.resize(kMaxLineColours);
          std::sort(kept.begin(), kept.end(),
                    [](const Group& a, const Group& c) { return a.first < c.first; });
          for (const Group& group : kept) addLine(group.first, group.stop);
        }
      }
      lineFirst = lineStop;
    }
  }
  set.releaseZones();
}

#include "capture/patterns/cut_processor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/patterns/colour.h"
#include "capture/patterns/patterns_error.h"

namespace {

// Cuts live in blocks and link to each other by 32-bit numbers: a one-pixel checkerboard holds
// a cut for every pixel until the scan ends, so a cut takes 24 bytes rather than 32. Zones,
// which end soon after their pixels, and the column slots keep plain pointers.
using Ref = std::uint32_t;
constexpr Ref kNone = 0xFFFFFFFF;

struct Zone;

// One vertical run of same-coloured pixels in one column.
struct Cut {
  std::int32_t x;
  std::int32_t y;
  std::int32_t length;  // set when the run ends
  Ref next;             // the zone's cuts, or the free list
  union {
    Zone* zone;
    Cut* nextFree;  // while on the free list: the cut numbered `next`
  };
};
static_assert(sizeof(Cut) <= 24);

// A zone in progress: its cuts (in no particular order), and how many slot halves refer to one
// of them. When the last of those leaves, the zone can no longer grow.
struct Zone {
  Ref head;
  Cut* tail;
  std::int32_t cuts;
  std::int32_t members;
  std::int32_t minX, maxX;  // the columns the zone occupies
  Zone* nextFree;
};

// Allocates zones in blocks, handing out a block's items in turn, and keeps returned ones on a
// free list; everything is released with the pool. A scan of one small glyph touches few items,
// so a block is never threaded onto the free list up front.
class ZonePool {
 public:
  static constexpr std::size_t kBlock = 2331;
  Zone* get() {
    if (free_) {
      Zone* zone = free_;
      free_ = zone->nextFree;
      return zone;
    }
    if (unused_ == blockEnd_) {
      blocks_.push_back(std::make_unique_for_overwrite<Zone[]>(kBlock));
      unused_ = blocks_.back().get();
      blockEnd_ = unused_ + kBlock;
    }
    return unused_++;
  }
  void put(Zone* zone) {
    zone->nextFree = free_;
    free_ = zone;
  }

 private:
  std::vector<std::unique_ptr<Zone[]>> blocks_;
  Zone* free_ = nullptr;
  Zone* unused_ = nullptr;  // the items of the last block not handed out yet
  Zone* blockEnd_ = nullptr;
};

// The same for cuts, which are known by number; the free list keeps each cut's address too,
// so that taking one needs no look-up.
class CutPool {
 public:
  static constexpr unsigned kShift = 12;
  static constexpr Ref kBlock = Ref(1) << kShift;
  Cut& operator[](Ref ref) { return blocks_[ref >> kShift][ref & (kBlock - 1)]; }
  Ref get(Cut*& cut) {
    if (free_ != kNone) {
      const Ref ref = free_;
      cut = freeCut_;
      free_ = cut->next;
      freeCut_ = cut->nextFree;
      return ref;
    }
    if ((unused_ & (kBlock - 1)) == 0) {
      // A bitmap has fewer pixels than numbers, so the free-list end is never a cut.
      QLET_ASSERT(blocks_.size() < (std::size_t(kNone) >> kShift));
      blocks_.push_back(std::make_unique_for_overwrite<Cut[]>(kBlock));
    }
    const Ref ref = unused_++;
    cut = &blocks_.back()[ref & (kBlock - 1)];
    return ref;
  }
  void put(Ref ref, Cut& cut) {
    cut.next = free_;
    cut.nextFree = freeCut_;
    free_ = ref;
    freeCut_ = &cut;
  }

 private:
  std::vector<std::unique_ptr<Cut[]>> blocks_;
  Ref free_ = kNone;
  Cut* freeCut_ = nullptr;
  Ref unused_ = 0;  // the number of the next cut never handed out
};

// The state of one column: the run its pixel belongs to (none when the pixel failed the filter)
// and the exact colour of the run's top pixel.
struct ColumnRun {
  std::uint32_t colour;
  Cut* cut;
};

constexpr std::int32_t kMaxZoneCuts = 0x7FFFFF70;
constexpr std::uint32_t kGuardColour = 0x7FFFFFFF;

inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}
inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

class Scanner {
 public:
  Scanner(const QBitmap& bitmap, CutFilter filter, const CutProcessor::Callback& callback)
      : bitmap_(bitmap),
        filter_(filter),
        callback_(callback),
        width_(bitmap.width()),
        above_(std::size_t(width_) + 2, ColumnRun{kGuardColour, nullptr}),
        current_(std::size_t(width_) + 2, ColumnRun{kGuardColour, nullptr}),
        columnCounts_(std::size_t(width_) + 1, 0) {}

  void run() {
    const int height = bitmap_.height();
    for (int y = 0; y < height; ++y) scanRow(y);
    // Every run still open ends at the bottom edge.
    for (int s = 1; s <= width_; ++s) endRun(above_[std::size_t(s)], height);
  }

 private:
  // Pixels equal to the pixel above (upper four bits of every byte) continue their run.
  static bool samePixel(const std::uint8_t* row, const std::uint8_t* up, int x) {
    return ((load32(row + 3 * x) ^ load32(up + 3 * x)) & kSameColourMask) == 0;
  }

  void scanRow(int y) {
    const std::uint8_t* row = bitmap_.row(y);
    if (y == 0) {
      stretch(row, 0, width_, y);
      return;
    }
    const std::uint8_t* up = bitmap_.row(y - 1);
    int x = 0;
    while (x < width_) {
      // Skip the stretch equal to the row above, eight pixels (24 bytes) at a time.
      constexpr std::uint64_t kMask8 = 0xF0F0F0F0F0F0F0F0ull;
      while (x + 8 <= width_) {
        const std::uint8_t* a = row + 3 * x;
        const std::uint8_t* b = up + 3 * x;
        if (((load64(a) ^ load64(b)) | (load64(a + 8) ^ load64(b + 8)) | (load64(a + 16) ^ load64(b + 16))) &
            kMask8)
          break;
        x += 8;
      }
      while (x < width_ && samePixel(row, up, x)) ++x;
      if (x == width_) break;
      const int start = x++;
      while (x < width_ && !samePixel(row, up, x)) ++x;
      stretch(row, start, x, y);
    }
  }

  static bool matches(const ColumnRun& column, std::uint32_t colour) {
    return column.cut && ((column.colour ^ colour) & kSameColourMask) == 0;
  }

  // Pixels start..end-1 of row y differ from the pixels above them.
  void stretch(const std::uint8_t* row, int start, int end, int y) {
    ColumnRun* above = above_.data();
    ColumnRun* current = current_.data();
    const std::uint32_t mask = filter_.mask, value = filter_.value;
    // The pixel left of the stretch continued its run: its current state is its state above.
    current[start] = above[start];
    for (int x = start; x < end; ++x) {
      const std::size_t s = std::size_t(x) + 1;
      const std::uint32_t colour = load32(row + 3 * x) & 0xFFFFFF;
      if ((colour & mask) != value)
        current[s] = ColumnRun{colour, nullptr};
      else
        current[s] = ColumnRun{colour, place(above, current, s, colour, y)};
      // Left to right, the run above the previous pixel ends and its state becomes the row
      // above: this pixel was the last to look at either.
      if (x > start) commit(above, current, s - 1, y);
    }
    commit(above, current, std::size_t(end), y);
  }

  // A new cut for the pixel of slot s, in the zone of its 8-connected neighbours of the same
  // colour (the pixel above differs and is never examined).
  Cut* place(const ColumnRun* above, const ColumnRun* current, std::size_t s, std::uint32_t colour, int y) {
    const int x = int(s) - 1;
    Cut* cut;
    const Ref ref = cuts_.get(cut);
    cut->x = x;
    cut->y = y;
    cut->length = 0;
    cut->next = kNone;
    const ColumnRun& upLeft = above[s - 1];
    const ColumnRun& left = current[s - 1];
    const ColumnRun& upRight = above[s + 1];
    Zone* zone;
    if (matches(upLeft, colour)) {
      zone = upLeft.cut->zone;
      if (matches(upRight, colour)) zone = merge(zone, upRight.cut->zone);
    } else if (matches(left, colour)) {
      zone = left.cut->zone;
      if (matches(upRight, colour)) zone = merge(zone, upRight.cut->zone);
    } else if (matches(upRight, colour)) {
      zone = upRight.cut->zone;
    } else {
      zone = zones_.get();
      zone->head = kNone;
      zone->tail = nullptr;
      zone->cuts = 0;
      zone->members = 0;
      zone->minX = zone->maxX = x;
    }
    cut->zone = zone;
    if (zone->tail)
      zone->tail->next = ref;
    else
      zone->head = ref;
    zone->tail = cut;
    zone->minX = std::min(zone->minX, x);
    zone->maxX = std::max(zone->maxX, x);
    ++zone->cuts;
    ++zone->members;
    return cut;
  }

  void commit(ColumnRun* above, const ColumnRun* current, std::size_t s, int y) {
    endRun(above[s], y);
    above[s] = current[s];
  }

  // The run of `column` ends at row `endRow`; the zone is complete when this was its last member.
  void endRun(const ColumnRun& column, int endRow) {
    Cut* cut = column.cut;
    if (!cut) return;
    cut->length = endRow - cut->y;
    Zone* zone = cut->zone;
    if (zone->members > 1) {
      --zone->members;
      return;
    }
    emit(zone, column.colour);
  }

  Zone* merge(Zone* a, Zone* b) {
    if (a == b) return a;
    if (a->cuts < b->cuts) std::swap(a, b);
    for (Ref ref = b->head; ref != kNone;) {
      Cut& cut = cuts_[ref];
      cut.zone = a;
      ref = cut.next;
    }
    a->tail->next = b->head;
    a->tail = b->tail;
    a->cuts += b->cuts;
    a->members += b->members;
    a->minX = std::min(a->minX, b->minX);
    a->maxX = std::max(a->maxX, b->maxX);
    zones_.put(b);
    return a;
  }

  void emit(Zone* zonePtr, std::uint32_t colour) {
    const Zone& zone = *zonePtr;
    if (zone.cuts >= kMaxZoneCuts) {
      releaseCuts(zonePtr);
      return;
    }
    if (zone.cuts == 1) {
      // One run, the most frequent zone of a photograph or of noise: nothing to order.
      Cut& cut = cuts_[zone.head];
      writer_.start(cut.x, cut.y, cut.length);
      cuts_.put(zone.head, cut);
      zones_.put(zonePtr);
      QArle arle = writer_.view();
      callback_(arle, colour);
      return;
    }
    // Order the runs by column with a counting sort straight from the cuts (returning each cut
    // to the pool), then by first row within a column; cuts mostly arrive in row order, so the
    // insertion sort per column is nearly free.
    const int minX = zone.minX, maxX = zone.maxX;
    std::int32_t* counts = columnCounts_.data();
    std::fill(counts + minX, counts + maxX + 2, 0);
    for (Ref ref = zone.head; ref != kNone; ref = cuts_[ref].next) ++counts[cuts_[ref].x + 1];
    for (int x = minX + 1; x <= maxX + 1; ++x) counts[x] += counts[x - 1];
    sorted_.resize(std::size_t(zone.cuts));
    for (Ref ref = zone.head; ref != kNone;) {
      Cut& cut = cuts_[ref];
      sorted_[std::size_t(counts[cut.x]++)] = QRun{cut.x, cut.y, cut.length};
      const Ref next = cut.next;
      cuts_.put(ref, cut);
      ref = next;
    }
    zones_.put(zonePtr);
    // counts[x] now marks the end of column x.
    std::size_t columnStart = 0;
    for (int x = minX; x <= maxX; ++x) {
      const std::size_t columnEnd = std::size_t(counts[x]);
      for (std::size_t i = columnStart + 1; i < columnEnd; ++i) {
        const QRun r = sorted_[i];
        std::size_t j = i;
        for (; j > columnStart && sorted_[j - 1].y > r.y; --j) sorted_[j] = sorted_[j - 1];
        sorted_[j] = r;
      }
      columnStart = columnEnd;
    }

    // One writer for the whole scan: its block grows to the largest zone and each arle borrows
    // it, so that a zone costs no allocation.
    writer_.start(sorted_[0].x, sorted_[0].y, sorted_[0].length);
    for (std::size_t i = 1; i < sorted_.size(); ++i)
      writer_.addRun(sorted_[i].x, sorted_[i].y, sorted_[i].length);
    QArle arle = writer_.view();
    callback_(arle, colour);
  }

  void releaseCuts(Zone* zone) {
    for (Ref ref = zone->head; ref != kNone;) {
      Cut& cut = cuts_[ref];
      const Ref next = cut.next;
      cuts_.put(ref, cut);
      ref = next;
    }
    zones_.put(zone);
  }

  const QBitmap& bitmap_;
  const CutFilter filter_;
  const CutProcessor::Callback& callback_;
  const int width_;
  // One slot per column plus a guard at each end whose state never matches.
  std::vector<ColumnRun> above_;
  std::vector<ColumnRun> current_;
  std::vector<std::int32_t> columnCounts_;
  std::vector<QRun> sorted_;
  QArleWriter writer_;
  CutPool cuts_;
  ZonePool zones_;
};

}  // namespace

void CutProcessor::scan(const QBitmap& bitmap, CutFilter filter, const Callback& callback) {
  QLET_ASSERT(bitmap.bytesPerPixel() == 3);
  Scanner scanner(bitmap, filter, callback);
  scanner.run();
}

QArle cutGlyph(const QBitmap& glyph) {
  std::vector<QRun> runs;
  CutProcessor::scan(glyph, kExactlyBlack, [&](QArle& zone, std::uint32_t) { zone.toRuns(runs); });
  return QArle::fromRuns(std::move(runs));
}

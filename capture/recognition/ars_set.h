#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/fly.h"

// The zone set of one recognition: every zone the scanner cuts from the grabbed bitmap, sorted
// into glyph-like zones (kept as candidate pieces of text), boxes (large, mostly filled zones
// such as the background of a text field; text lines are sought inside each box) and wide zones
// (ignored). Each distinct zone image is classified once, through the fly cache.

// Kinds of the zone set's fly records.
enum QZoneKind : std::uint8_t { kZoneGlyph = 2, kZoneBox = 3, kZoneWide = 4 };

// Zone fly record: the arle's extent measured from its origin row. The fields are 32-bit
// (rather than the 16 bits the classic layout used) so that zones of very tall images keep
// their true rectangle.
struct QZoneFly : QFlyRecord {
  std::int32_t top = 0;     // highest row relative to the origin row, 0 or negative
  std::int32_t bottom = 0;  // one past the lowest row relative to the origin row
  std::int32_t width = 0;   // columns
};

// One glyph-like zone, in emission order. Its rectangle is [x0, x1) x [y0, y1).
struct QZone {
  // The extent is also kept beside the zone where it fits a byte (nearly always): the line
  // builder reads the extent of every zone of a picture, and its record lies anywhere in
  // memory. kFromRecord where it does not fit or was not given.
  static constexpr std::uint8_t kFromRecord = 0xFF;

  const QZoneFly* fly = nullptr;
  std::uint32_t colour = 0;  // 0x00RRGGBB exactly as the scanner reported it
  std::int32_t x = 0;        // origin of the zone's arle
  std::int32_t y = 0;
  std::uint8_t above = kFromRecord;   // rows above the origin row: -fly->top
  std::uint8_t height = kFromRecord;  // fly->bottom - fly->top
  std::uint8_t width = kFromRecord;   // fly->width

  // The zone of a record at (x, y), with its extent copied where it fits.
  static QZone at(const QZoneFly* record, std::uint32_t colour, std::int32_t x, std::int32_t y) {
    const auto fits = [](std::int32_t v) {
      return v >= 0 && v < kFromRecord ? std::uint8_t(v) : kFromRecord;
    };
    return QZone{
        record, colour, x, y, fits(-record->top), fits(record->bottom - record->top), fits(record->width)};
  }

  // The zone's arle bytes. A zone one column wide is one run, and a short run's bytes are
  // known without the record (most zones of a photograph; the record lies anywhere in memory).
  std::span<const std::uint8_t> bytes() const {
    return width == 1 && height < kShortRunLimit ? shortRunBytes(height) : fly->bytes();
  }

  std::int32_t x0() const { return x; }
  std::int32_t x1() const { return x + (width != kFromRecord ? width : fly->width); }
  std::int32_t y0() const { return above != kFromRecord ? y - above : y + fly->top; }
  std::int32_t y1() const {
    return above != kFromRecord && height != kFromRecord ? y - above + height : y + fly->bottom;
  }
};
// A picture of noise holds a zone for nearly every pixel.
static_assert(sizeof(QZone) <= 24);

// The zone records in blocks rather than one array: a picture of noise has a zone for nearly
// every pixel, and growing one array would hold the old and the new copy at once. Blocks of a
// power of two records, so that finding a record is a shift and a mask.
class QZoneList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const QZone& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  QZone& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  void push_back(const QZone& zone) {
    if ((size_ >> kShift) == blocks_.size()) blocks_.push_back(std::make_unique<QZone[]>(kBlock));
    (*this)[size_++] = zone;
  }
  // Releases every block.
  void clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  static constexpr unsigned kShift = 12;
  static constexpr std::size_t kBlock = std::size_t(1) << kShift;
  static constexpr std::size_t kMask = kBlock - 1;
  std::vector<std::unique_ptr<QZone[]>> blocks_;
  std::size_t size_ = 0;
};

// The zone set's fly records and copies of their bytes, in blocks: a photograph has tens of
// thousands of distinct zone images, and two allocations for each cost more than classifying
// one. Records and bytes stay in place until the store is destroyed.
class QZoneFlyStore {
 public:
  QZoneFlyStore() = default;
  QZoneFlyStore(const QZoneFlyStore&) = delete;
  QZoneFlyStore& operator=(const QZoneFlyStore&) = delete;

  // A new record whose arle is a copy of `arle` (bytes and origin); the caller sets the rest.
  QZoneFly& add(const QArle& arle);

 private:
  static constexpr std::size_t kRecordBlock = 256;
  static constexpr std::size_t kByteBlock = std::size_t(16) << 10;
  // Bytes of one zone beyond this take a block of their own, so that a large zone never
  // abandons the rest of the current block.
  static constexpr std::size_t kOwnBlock = kByteBlock / 4;

  std::uint8_t* copyBytes(std::span<const std::uint8_t> bytes);

  std::vector<std::unique_ptr<QZoneFly[]>> records_;
  std::size_t recordsLeft_ = 0;  // in the last block
  std::vector<std::unique_ptr<std::uint8_t[]>> bytes_;
  std::uint8_t* bytesFree_ = nullptr;  // the unused end of the current byte block
  std::size_t bytesLeft_ = 0;
};

// A rectangle with x1 and y1 exclusive. On boxes hold text; Off boxes are the 2-pixel margins
// around them, whose zones (the box's own frame, text cut by its edge) are dropped.
struct QBox {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool on = false;

  bool contains(std::int32_t x, std::int32_t y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
  std::int64_t area() const { return std::int64_t(x1 - x0) * std::int64_t(y1 - y0); }
  bool operator==(const QBox&) const = default;
};

// The box test: is the zone with these arle bytes, placed with its origin at (ox, oy), a box,
// and if so which rectangle? Columns crossed by more than five runs (text on a background)
// count as fully covered.
std::optional<QBox> boxTest(std::span<const std::uint8_t> arle, std::int32_t ox, std::int32_t oy);

// Tells for any point the smallest box that contains it: the distinct box edges cut the plane
// into cells, and the boxes are painted into the cell grid from the largest to the smallest.
class QBoxMap {
 public:
  QBoxMap() = default;
  // `boxes` must hold the whole-bitmap box and the others sorted by falling area.
  explicit QBoxMap(std::span<const QBox> boxes);
  // The box index at the point, -1 where no box covers it.
  int boxAt(std::int32_t x, std::int32_t y) const;

 private:
  std::vector<std::int32_t> cellX_;  // cell number per x coordinate
  std::vector<std::int32_t> cellY_;
  std::int32_t columns_ = 0;  // grid width in cells
  std::vector<std::int32_t> grid_;
};

class QArsSet {
 public:
  // Box 0 is the empty rectangle (Off) and stands for "no box"; box 1 is the whole bitmap (On).
  // The zone cache adds its look-ups to `flyLookedUpBytes` (see QFly), when given.
  QArsSet(std::int32_t width, std::int32_t height, std::uint64_t* flyLookedUpBytes = nullptr);
  QArsSet(const QArsSet&) = delete;
  QArsSet& operator=(const QArsSet&) = delete;

  // The scanner's callback. When the image is new, its fly record keeps a copy of the bytes.
  void addZone(const QArle& arle, std::uint32_t colour);

  // Sorts the boxes after the first two by falling area.
  void sortBoxes();
  void buildBoxMap();
  // Index of the box the zone belongs to; 0 when it lies across box edges.
  int boxOf(const QZone& zone) const;

  // Drops the zone records, their fly cache and the box map once the lines are built.
  void releaseZones();

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  const QZoneList& zones() const { return zones_; }
  QZoneList& zones() { return zones_; }
  const std::vector<QBox>& boxes() const { return boxes_; }
  const std::vector<QArline>& arlines() const { return arlines_; }
  std::vector<QArline>& arlines() { return arlines_; }
  const QFly* fly() const { return fly_.get(); }

 private:
  // The record of a new zone image, classified and entered in the cache.
  QZoneFly* classify(const QArle& arle, std::uint32_t crc);
  // Files the zone at (x, y) by its record's kind.
  void addClassified(const QZoneFly& fly, std::uint32_t colour, std::int32_t x, std::int32_t y);

  std::int32_t width_;
  std::int32_t height_;
  // The records outlive the cache that lists them.
  std::unique_ptr<QZoneFlyStore> flyRecords_;
  std::unique_ptr<QFly> fly_;
  // The records of zones of one byte, by that byte: a one-column run shorter than
  // kShortRunLimit rows, the most frequent zone of a photograph or of noise, found without the
  // cache.
  std::array<QZoneFly*, kShortRunLimit> shortRuns_{};
  QZoneList zones_;
  std::vector<QBox> boxes_;
  QBoxMap map_;
  std::vector<QArline> arlines_;
};

// The box look-ups run for every zone of a picture, so they are inline.

inline int QBoxMap::boxAt(std::int32_t x, std::int32_t y) const {
  // Points beyond the last edge lie in no box (only the margins reach past the bitmap).
  if (x < 0 || y < 0 || std::size_t(x) >= cellX_.size() || std::size_t(y) >= cellY_.size()) return -1;
  const std::int32_t cx = cellX_[std::size_t(x)];
  const std::int32_t cy = cellY_[std::size_t(y)];
  if (cx >= columns_ || std::size_t(cy) * std::size_t(columns_) >= grid_.size()) return -1;
  return grid_[std::size_t(cy) * std::size_t(columns_) + std::size_t(cx)];
}

inline int QArsSet::boxOf(const QZone& zone) const {
  // Only the whole bitmap, which holds every zone (the usual case for photographs and noise).
  if (boxes_.size() == 2) return 1;
  const int a = map_.boxAt(zone.x0(), zone.y0());
  const int b = map_.boxAt(zone.x1() - 1, zone.y1() - 1);
  if (a == b) return std::max(a, 0);
  if (a > 0 && boxes_[std::size_t(a)].contains(zone.x1(), zone.y1())) return a;
  if (b > 0 && boxes_[std::size_t(b)].contains(zone.x0(), zone.y0())) return b;
  return 0;
}

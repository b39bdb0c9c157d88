#include "capture/recognition/ars_set.h"

#include <algorithm>
#include <cstring>

#include "capture/patterns/arle_crc.h"
#include "capture/patterns/patterns_error.h"

namespace {

constexpr std::size_t kReservedBoxes = 20;
constexpr std::size_t kReservedLines = 40;
// A zone at least this wide that is not a box is neither text nor background: it is ignored.
constexpr std::int32_t kWideZone = 40;
// A column crossed by more runs than this (text lying on a background) counts as fully covered.
constexpr unsigned kFullColumnRuns = 5;

// One pass over a zone's arle: its extent, with the origin at row 0 and row 0 included, and
// what the box test weighs.
struct ZoneMeasure {
  std::int32_t top = 0;           // the highest run top, 0 or negative
  std::int32_t bottom = 0;        // the lowest run end, 0 or positive
  std::int32_t lastColumn = 0;    // the column of the last run
  std::uint64_t fullColumns = 0;  // columns crossed by more than kFullColumnRuns runs
  std::uint64_t partialSum = 0;   // the pixels of the other columns
};

// Relies on the runs coming column by column and from top to bottom: only the first run of a
// column can raise the top, and only its last run can lower the bottom.
ZoneMeasure measure(std::span<const std::uint8_t> arle) {
  ZoneMeasure m;
  QArleReader reader;
  reader.open(arle.data(), arle.data() + arle.size(), 0, 0);
  while (!reader.atEnd()) {
    const std::int32_t column = reader.x();
    m.top = std::min(m.top, reader.y());
    std::uint64_t sum = 0;
    unsigned runs = 0;
    std::int32_t end = 0;
    do {
      sum += std::uint64_t(reader.readLength());
      ++runs;
      // After its length is read the reader stands at the end of the run, so the row is taken
      // here, before readPosition moves on to the next run.
      end = reader.y();
      reader.readPosition();
    } while (!reader.atEnd() && reader.x() == column);
    m.bottom = std::max(m.bottom, end);
    m.lastColumn = column;
    if (runs > kFullColumnRuns)
      ++m.fullColumns;
    else
      m.partialSum += sum;
  }
  return m;
}

std::optional<QBox> boxOfMeasure(const ZoneMeasure& m, std::int32_t ox, std::int32_t oy) {
  const std::int64_t l = m.lastColumn;
  const std::int64_t h = std::int64_t(m.bottom) - m.top;
  // The width is the last column's index, one less than the number of columns, so a solid zone
  // needs 21 columns to pass.
  if (l < 20 || h < 10) return std::nullopt;
  const std::uint64_t uh = std::uint64_t(h);
  // At least 80% of the area must be covered, in whole numbers. A solid 21 x 10 zone has l = 20
  // and h = 10: its 210 pixels exceed 10 * 20 * 8 / 10 = 160.
  if (uh * m.fullColumns + m.partialSum < uh * std::uint64_t(l) * 8 / 10) return std::nullopt;
  return QBox{ox, oy + m.top, ox + std::int32_t(l), oy + m.bottom, true};
}

}  // namespace

std::optional<QBox> boxTest(std::span<const std::uint8_t> arle, std::int32_t ox, std::int32_t oy) {
  if (arle.empty()) return std::nullopt;
  return boxOfMeasure(measure(arle), ox, oy);
}

QBoxMap::QBoxMap(std::span<const QBox> boxes) {
  QLET_ASSERT(!boxes.empty());
  std::int32_t ux0 = boxes[0].x0, uy0 = boxes[0].y0, ux1 = boxes[0].x1, uy1 = boxes[0].y1;
  for (const QBox& box : boxes) {
    ux0 = std::min(ux0, box.x0);
    uy0 = std::min(uy0, box.y0);
    ux1 = std::max(ux1, box.x1);
    uy1 = std::max(uy1, box.y1);
  }
  QLET_ASSERT(ux0 == 0 && uy0 == 0);
  cellX_.assign(std::size_t(ux1) + 1, 0);
  cellY_.assign(std::size_t(uy1) + 1, 0);
  for (const QBox& box : boxes) {
    cellX_[std::size_t(box.x0)] = cellX_[std::size_t(box.x1)] = 1;
    cellY_[std::size_t(box.y0)] = cellY_[std::size_t(box.y1)] = 1;
  }
  // Running sums turn the edge marks into cell numbers: edges at 0, 10, 30 and 100 give cell 1 for
  // 0 to 9, 2 for 10 to 29, 3 for 30 to 99 and 4 at 100.
  for (std::size_t i = 1; i < cellX_.size(); ++i) cellX_[i] += cellX_[i - 1];
  for (std::size_t i = 1; i < cellY_.size(); ++i) cellY_[i] += cellY_[i - 1];
  // Coordinate 0 is always an edge, so cell numbers start at 1 and cell 0 stays unused.
  columns_ = cellX_.back();
  const std::int32_t rows = cellY_.back();
  grid_.assign(std::size_t(columns_) * std::size_t(rows), -1);
  // Later boxes overwrite earlier ones, so falling area leaves the smallest box on top. The empty
  // box 0 spans no cells and paints nothing.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const QBox& box = boxes[i];
    for (std::int32_t cy = cellY_[std::size_t(box.y0)]; cy < cellY_[std::size_t(box.y1)]; ++cy)
      for (std::int32_t cx = cellX_[std::size_t(box.x0)]; cx < cellX_[std::size_t(box.x1)]; ++cx)
        grid_[std::size_t(cy) * std::size_t(columns_) + std::size_t(cx)] = std::int32_t(i);
  }
}

QZoneFly& QZoneFlyStore::add(const QArle& arle) {
  if (recordsLeft_ == 0) {
    records_.push_back(std::make_unique<QZoneFly[]>(kRecordBlock));
    recordsLeft_ = kRecordBlock;
  }
  // Counts up through the block: with 256 records left the index is 0, with one left it is 255.
  QZoneFly& record = records_.back()[kRecordBlock - recordsLeft_--];
  const std::uint8_t* bytes = copyBytes(arle.bytes());
  record.arle = QArle::borrowed(bytes, bytes ? bytes + arle.size() : nullptr, arle.originX(), arle.originY());
  return record;
}

std::uint8_t* QZoneFlyStore::copyBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  std::uint8_t* copy;
  if (bytes.size() > kOwnBlock) {
    bytes_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size()));
    copy = bytes_.back().get();
  } else {
    // At most 4096 bytes get here, so moving to a new block gives up fewer than 4096 bytes of the
    // old one.
    if (bytes.size() > bytesLeft_) {
      bytes_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kByteBlock));
      bytesFree_ = bytes_.back().get();
      bytesLeft_ = kByteBlock;
    }
    copy = bytesFree_;
    bytesFree_ += bytes.size();
    bytesLeft_ -= bytes.size();
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

QArsSet::QArsSet(std::int32_t width, std::int32_t height, std::uint64_t* flyLookedUpBytes)
    : width_(width),
      height_(height),
      flyRecords_(std::make_unique<QZoneFlyStore>()),
      fly_(std::make_unique<QFly>(flyLookedUpBytes)) {
  boxes_.reserve(kReservedBoxes);
  arlines_.reserve(kReservedLines);
  boxes_.push_back(QBox{0, 0, 0, 0, false});
  boxes_.push_back(QBox{0, 0, width, height, true});
}

void QArsSet::addZone(const QArle& arle, std::uint32_t colour) {
  QLET_ASSERT(fly_ != nullptr);
  const std::span<const std::uint8_t> bytes = arle.bytes();
  const std::int32_t x = arle.originX();
  const std::int32_t y = arle.originY();
  // A zone of one byte is one run, its length.
  QZoneFly** shortRun = bytes.size() == 1 && bytes[0] < shortRuns_.size() ? &shortRuns_[bytes[0]] : nullptr;
  QZoneFly* fly = shortRun ? *shortRun : nullptr;
  if (fly) {
    fly_->countLookUp(bytes.size());
  } else {
    const std::uint32_t crc = arleCrc(bytes);
    fly = static_cast<QZoneFly*>(fly_->find(crc, bytes.size()));
    if (!fly) fly = classify(arle, crc);
    if (shortRun) *shortRun = fly;
  }
  addClassified(*fly, colour, x, y);
}

// Call only after a failed look-up: insertKept asserts that the image has no entry yet.
QZoneFly* QArsSet::classify(const QArle& arle, std::uint32_t crc) {
  // The box test and the extent from one pass over the bytes.
  const ZoneMeasure m = measure(arle.bytes());
  const std::int32_t width = m.lastColumn + 1;
  QZoneFly& record = flyRecords_->add(arle);
  // The origin does not affect the verdict, so one record serves the image wherever it appears.
  if (boxOfMeasure(m, 0, 0))
    record.kind = kZoneBox;
  else
    record.kind = width >= kWideZone ? kZoneWide : kZoneGlyph;
  // Must be set before insertKept, which picks the table slot from it.
  record.crc = crc;
  record.top = m.top;
  record.bottom = m.bottom;
  record.width = width;
  return static_cast<QZoneFly*>(fly_->insertKept(record));
}

void QArsSet::addClassified(const QZoneFly& fly, std::uint32_t colour, std::int32_t x, std::int32_t y) {
  switch (fly.kind) {
    case kZoneGlyph:
      zones_.push_back(QZone::at(&fly, colour, x, y));
      break;
    case kZoneBox: {
      // The record holds no placed rectangle, so the box is worked out again from the bytes at
      // this zone's origin.
      const std::optional<QBox> box = boxTest(fly.bytes(), x, y);
      QLET_ASSERT(box.has_value());
      boxes_.push_back(*box);
      // The margin is larger than its box, so sorting puts it first and the box is painted over
      // it, leaving only the ring around it.
      boxes_.push_back(
          QBox{std::max(box->x0 - 2, 0), std::max(box->y0 - 2, 0), box->x1 + 2, box->y1 + 2, false});
      break;
    }
    case kZoneWide:
      break;
    default:
      QLET_ASSERT(false);
  }
}

void QArsSet::sortBoxes() {
  std::stable_sort(boxes_.begin() + 2, boxes_.end(),
                   [](const QBox& a, const QBox& b) { return a.area() > b.area(); });
}

void QArsSet::buildBoxMap() {
  map_ = QBoxMap(boxes_);
}

// Zones and short-run entries point into the record store, so they are dropped too. The cache goes
// before the store because its destructor still walks the records. Boxes and lines remain, but
// addZone can no longer be called.
void QArsSet::releaseZones() {
  shortRuns_ = {};
  zones_.clear();
  fly_.reset();
  flyRecords_.reset();
  map_ = QBoxMap();
}

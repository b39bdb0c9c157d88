#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/general/app_error.h"

class QBitmap;
class QArleWriter;

// One vertical run of pixels: column x, top row y, length in rows (at least 1). Rows grow down.
struct QRun {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t length = 0;
  friend bool operator==(const QRun&, const QRun&) = default;
};

// The classes of arle bytes, by their top three bits (the byte code is described at QArle).
namespace arle_code {
inline constexpr std::uint8_t kClassMask = 0xE0;
inline constexpr std::uint8_t kUp = 0x20;        // same column, y -= n
inline constexpr std::uint8_t kDown = 0x40;      // same column, y += n
inline constexpr std::uint8_t kBad60 = 0x60;     // never written
inline constexpr std::uint8_t kRight = 0x80;     // x += n
inline constexpr std::uint8_t kNextUp = 0xA0;    // x += 1, y -= n
inline constexpr std::uint8_t kNextDown = 0xC0;  // x += 1, y += n
inline constexpr std::uint8_t kBadE0 = 0xE0;     // never written
}  // namespace arle_code

// Bounding box of an arle, measured with the arle's origin at column 0, row 0.
struct QArleBox {
  int width = 0;      // last column + 1
  int height = 0;     // lowest run end - highest run top (row 0 included in both)
  int originRow = 0;  // how far row 0 lies below the box top
  int finalRow = 0;   // the row below the last run, from the box top
};

// An arle: the canonical run-length image of one set of pixels. Runs are listed column by column
// from left to right and, within a column, from top to bottom; the same pixels always give the
// same bytes, because the pattern database is keyed by the CRC of these bytes.
//
// Byte code, by the top three bits of each byte:
//   0x00-0x1F  run length piece; a run's length is the sum of consecutive pieces
//   0x20+n     same column, y -= n        0x40+n  same column, y += n
//   0x80+n     x += n (n >= 2)            0xA0+n  x += 1, y -= n       0xC0+n  x += 1, y += n
//   0x60-0x7F, 0xE0-0xFF are never written.
// After a run, y is the row just below it; position codes move from there to the next run's
// top pixel. The first run stands at the origin and has no position codes.
//
// An arle owns its bytes, except a prefix cut by QArleReader::prefix(), which borrows the bytes
// of the arle it was cut from and must not outlive it. Moving leaves the source empty.
class QArle {
 public:
  QArle() = default;
  QArle(std::unique_ptr<std::uint8_t[]> block, std::size_t size, int originX, int originY);
  // An arle over bytes owned elsewhere (a prefix).
  static QArle borrowed(const std::uint8_t* begin, const std::uint8_t* end, int originX, int originY);
  // An arle owning a copy of `bytes`.
  static QArle copyOf(std::span<const std::uint8_t> bytes, int originX, int originY);

  QArle(QArle&& other) noexcept { *this = std::move(other); }
  QArle& operator=(QArle&& other) noexcept;
  QArle(const QArle&) = delete;
  QArle& operator=(const QArle&) = delete;

  std::span<const std::uint8_t> bytes() const { return {begin_, end_}; }
  const std::uint8_t* begin() const { return begin_; }
  const std::uint8_t* end() const { return end_; }
  std::size_t size() const { return std::size_t(end_ - begin_); }
  bool isEmpty() const { return begin_ == end_; }
  bool ownsBytes() const { return block_ != nullptr; }
  int originX() const { return originX_; }
  int originY() const { return originY_; }
  void setOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
  }

  std::uint32_t crc() const;
  // Same bytes; the origin is not compared.
  bool equals(const QArle& other) const;
  QArle clone() const;
  QArleBox box() const;
  int runCount() const;

  // Builds the arle of runs given in any order; the runs must not overlap. A non-empty result
  // is dumped on REARLE at Fast.
  static QArle fromRuns(std::vector<QRun> runs);
  // The same written by `writer`, sorting `runs` in place: the result borrows the writer's
  // bytes, so that a caller building many arles in a row reuses one block.
  static QArle fromRuns(std::span<QRun> runs, QArleWriter& writer);
  // Appends one run per run, in arle order, with absolute columns and rows.
  void toRuns(std::vector<QRun>& runs) const;

  // Text picture: one line per row of the box, run k drawn with the k-th symbol of
  // "0123456789ABCDEFIJKLMNOPQRSTUVWXYZ" (cycling), '.' on the last column of empty lines,
  // '!' at column 0 of the origin row.
  std::string picture() const;
  // "[Offset X/Y, ][Color RRGGBB, ]N cuts, Crc XXXXXXXX\n".
  std::string describe(int offsetX, int offsetY, std::uint32_t colour) const;
  std::string dump(int offsetX, int offsetY, std::uint32_t colour) const {
    return describe(offsetX, offsetY, colour) + picture();
  }

  // Makes the empty `bitmap` a black picture of the box with the runs in white; the origin lands
  // at column 0 and the box's origin row. The arle must not be empty.
  void rasterize(QBitmap& bitmap) const;
  void saveAsBmp(const std::string& path) const;

  void release() noexcept;

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  int originX_ = 0;
  int originY_ = 0;
};

// Runs shorter than this are coded in one byte, their length.
inline constexpr int kShortRunLimit = 31;
// The bytes of the arle of one run of `length` rows (1 <= length < kShortRunLimit), held in a
// table that lives as long as the program.
std::span<const std::uint8_t> shortRunBytes(int length);

// Encodes runs added in arle order (column by column, top to bottom) into an arle.
class QArleWriter {
 public:
  QArleWriter() = default;
  QArleWriter(const QArleWriter&) = delete;
  QArleWriter& operator=(const QArleWriter&) = delete;

  // Reserves 2 * runs - 1 bytes (19 when runs < 1); the writer must hold no block.
  void reserve(int runs);
  // The first run: sets the origin.
  void start(int x, int y, int length);
  // Every further run; x must not be left of the last run's column.
  void addRun(int x, int y, int length);
  void shrinkToFit();
  // Hands the bytes and origin over and leaves the writer empty.
  QArle take();
  // Hands over an exact-size copy of the bytes and keeps the block for the next arle, which is
  // begun with start() again. Saves two allocations per arle where many are written in a row.
  QArle takeCopy();
  // An arle borrowing the bytes written so far: valid until the writer writes, reserves or is
  // released. The writer keeps its block for the next arle, begun with start() again.
  QArle view() const { return QArle::borrowed(block_.get(), block_.get() + size_, originX_, originY_); }
  void release() noexcept;

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  void put(std::uint8_t byte) {
    if (size_ == capacity_) grow();
    block_[size_++] = byte;
  }
  void grow();
  void putLength(int length);
  void putLongLength(int length);
  void putPosition(int x, int y);
  void putFarPosition(int x, int y);

  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  int originX_ = 0;
  int originY_ = 0;
  int lastX_ = 0;
  int lastEnd_ = 0;  // the row just below the last run
};

// Walks the bytes of an arle, keeping the current column x and row y. Never owns bytes: a
// reader must not outlive the arle it reads.
//
// The run loop of every user:
//   while (!reader.atEnd()) { run at (x(), y()); length = readLength(); readPosition(); }
class QArleReader {
 public:
  QArleReader() = default;
  QArleReader(const QArle& arle, int x, int y) { open(arle, x, y); }
  void open(const QArle& arle, int x, int y) { open(arle.begin(), arle.end(), x, y); }
  void open(const std::uint8_t* from, const std::uint8_t* to, int x, int y);

  bool atEnd() const { return pos_ >= end_; }
  int x() const { return x_; }
  int y() const { return y_; }
  std::size_t position() const { return pos_; }
  std::size_t endPosition() const { return end_; }
  const std::uint8_t* cursor() const { return base_ + pos_; }

  // The cursor must be on a length piece: sums the pieces, adds the sum to y and returns it.
  int readLength();
  // At the end: moves one past the end and returns false. Otherwise applies position codes up
  // to the next length piece (or a never-written byte, or the end) and returns true.
  bool readPosition();
  // The cursor must be on a code that changes the column; then readPosition().
  void readColumnStart();
  // Consumes the rest of the current column's runs.
  void skipColumn();
  // Moves to the first run at column c or beyond and consumes that column; returns x - c.
  int advanceToColumn(int c);
  // Applies every byte up to `to` (a cursor position between here and the end).
  void scanForward(std::size_t to);
  // Undoes every byte back to `to` (a cursor position not after here).
  void scanBackward(std::size_t to);
  void reset() {
    pos_ = 0;
    x_ = startX_;
    y_ = startY_;
  }
  // The bytes from the start up to the cursor, with the start position as origin. Borrows the
  // bytes of the arle being read.
  QArle prefix() const;
  // The run at the cursor (reads its length).
  QRun run();

 private:
  void applyCode(std::uint8_t code);

  const std::uint8_t* base_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  int x_ = 0;
  int y_ = 0;
  int startX_ = 0;
  int startY_ = 0;
};

// The coders below run for every byte of every zone a recognition meets, so they are inline.

inline void QArleWriter::putLength(int length) {
  QLET_ASSERT(length >= 1);
  if (length < kShortRunLimit) {
    put(std::uint8_t(length));
    return;
  }
  putLongLength(length);
}

inline void QArleWriter::putPosition(int x, int y) {
  // Runs come column by column; a run left of the last one cannot be coded.
  QLET_ASSERT(x >= lastX_);
  // The common steps: the same or the next column, at most 31 rows away.
  const long long d = (long long)x - lastX_;
  const long long v = (long long)y - lastEnd_;
  if (d <= 1 && v >= -31 && v <= 31) {
    using namespace arle_code;
    if (v >= 0)
      put(std::uint8_t((d == 1 ? kNextDown : kDown) + v));
    else
      put(std::uint8_t((d == 1 ? kNextUp : kUp) - v));
    return;
  }
  putFarPosition(x, y);
}

inline void QArleWriter::start(int x, int y, int length) {
  if (!block_) reserve(0);
  size_ = 0;
  originX_ = x;
  originY_ = y;
  putLength(length);
  lastX_ = x;
  lastEnd_ = y + length;
}

inline void QArleWriter::addRun(int x, int y, int length) {
  QLET_ASSERT(block_ && size_ > 0);
  putPosition(x, y);
  putLength(length);
  lastX_ = x;
  lastEnd_ = y + length;
}

inline int QArleReader::readLength() {
  QLET_ASSERT(pos_ < end_ && base_[pos_] < 0x20);
  int length = 0;
  while (pos_ < end_ && base_[pos_] < 0x20) length += base_[pos_++];
  y_ += length;
  return length;
}

inline void QArleReader::applyCode(std::uint8_t code) {
  using namespace arle_code;
  const int n = code & 0x1F;
  switch (code & kClassMask) {
    case kUp:
      y_ -= n;
      break;
    case kDown:
      y_ += n;
      break;
    case kRight:
      x_ += n;
      break;
    case kNextUp:
      x_ += 1;
      y_ -= n;
      break;
    case kNextDown:
      x_ += 1;
      y_ += n;
      break;
    default:
      break;
  }
}

inline bool QArleReader::readPosition() {
  using namespace arle_code;
  if (pos_ >= end_) {
    pos_ = end_ + 1;
    return false;
  }
  while (pos_ < end_) {
    const std::uint8_t code = base_[pos_];
    const std::uint8_t cls = code & kClassMask;
    if (code < 0x20 || cls == kBad60 || cls == kBadE0) break;
    applyCode(code);
    ++pos_;
  }
  return true;
}

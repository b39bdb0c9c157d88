/*
 * Encodes, decodes and draws shapes stored as vertical runs, column by column, in a compact byte
 * string. Bytes below 0x20 add to a run's length; the others move to the next run, counted from
 * the end of the last one, and those with bit 0x80 set lead to a new column. QArleWriter builds
 * the bytes, QArle owns or borrows them, and QArleReader walks them while keeping a current x and
 * y. The position of the first run is not in the bytes but in the origin kept beside them.
 */
#include "capture/patterns/arle.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "capture/patterns/arle_crc.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/patterns_channels.h"
#include "capture/patterns/patterns_error.h"

namespace {

using namespace arle_code;

constexpr char kRunSymbols[] = "0123456789ABCDEFIJKLMNOPQRSTUVWXYZ";
constexpr int kRunSymbolCount = sizeof kRunSymbols - 1;
// Pictures larger than this many characters are not drawn.
constexpr long long kMaxPictureChars = 0x1554A;

}  // namespace

// ---- QArle

QArle::QArle(std::unique_ptr<std::uint8_t[]> block, std::size_t size, int originX, int originY)
    : block_(std::move(block)), originX_(originX), originY_(originY) {
  begin_ = block_.get();
  end_ = begin_ + (begin_ ? size : 0);
}

// The result owns nothing, so the bytes must outlive it; clone() gives an independent copy.
QArle QArle::borrowed(const std::uint8_t* begin, const std::uint8_t* end, int originX, int originY) {
  QArle arle;
  arle.begin_ = begin;
  arle.end_ = end;
  arle.originX_ = originX;
  arle.originY_ = originY;
  return arle;
}

QArle QArle::copyOf(std::span<const std::uint8_t> bytes, int originX, int originY) {
  if (bytes.empty()) return borrowed(nullptr, nullptr, originX, originY);
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size()]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return QArle(std::move(block), bytes.size(), originX, originY);
}

QArle& QArle::operator=(QArle&& other) noexcept {
  if (this != &other) {
    // Moving the block does not move its bytes, so the copied pointers stay good; the source's are
    // cleared because it no longer owns them.
    block_ = std::move(other.block_);
    begin_ = other.begin_;
    end_ = other.end_;
    originX_ = other.originX_;
    originY_ = other.originY_;
    other.begin_ = other.end_ = nullptr;
  }
  return *this;
}

void QArle::release() noexcept {
  block_.reset();
  begin_ = end_ = nullptr;
}

std::uint32_t QArle::crc() const {
  return arleCrc(bytes());
}

// Origins are left out, so equal shapes at different places compare equal.
bool QArle::equals(const QArle& other) const {
  return size() == other.size() && (size() == 0 || std::memcmp(begin_, other.begin_, size()) == 0);
}

QArle QArle::clone() const {
  return copyOf(bytes(), originX_, originY_);
}

int QArle::runCount() const {
  int runs = 0;
  QArleReader reader(*this, 0, 0);
  while (!reader.atEnd()) {
    ++runs;
    reader.readLength();
    reader.readPosition();
  }
  return runs;
}

QArleBox QArle::box() const {
  QArleReader reader(*this, 0, 0);
  // The first run starts at row 0 here, so top is never positive and -top is that run's row in the
  // box. With runs at rows 0 to 2 and then -2 to 1, top is -2, bottom 3, the height 5 and
  // originRow 2.
  int top = 0, bottom = 0, lastX = 0;
  while (!reader.atEnd()) {
    top = std::min(top, reader.y());
    lastX = reader.x();
    reader.readLength();
    bottom = std::max(bottom, reader.y());
    reader.readPosition();
  }
  QArleBox box;
  box.width = lastX + 1;
  box.height = bottom - top;
  box.originRow = -top;
  box.finalRow = reader.y() - top;
  return box;
}

namespace {

// Sorts the runs into arle order and writes them; false when there are none.
bool writeRuns(std::span<QRun> runs, QArleWriter& writer) {
  if (runs.empty()) return false;
  // Sorts in place, so the caller's span is reordered; the codes can step only to the right
  // between columns.
  std::sort(runs.begin(), runs.end(),
            [](const QRun& a, const QRun& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  writer.start(runs[0].x, runs[0].y, runs[0].length);
  for (std::size_t i = 1; i < runs.size(); ++i) writer.addRun(runs[i].x, runs[i].y, runs[i].length);
  return true;
}

void dumpRearle(const QArle& arle) {
  if (qlet::channels::rearle.enabled())
    qlet::channels::rearle.Print("Arle %s", arle.dump(arle.originX(), arle.originY(), 0xFF000000));
}

}  // namespace

QArle QArle::fromRuns(std::vector<QRun> runs) {
  if (runs.empty()) return {};
  QArleWriter writer;
  writer.reserve(int(std::min<std::size_t>(runs.size(), 0x3FFFFFFF)));
  writeRuns(runs, writer);
  writer.shrinkToFit();
  QArle arle = writer.take();
  dumpRearle(arle);
  return arle;
}

QArle QArle::fromRuns(std::span<QRun> runs, QArleWriter& writer) {
  if (!writeRuns(runs, writer)) return {};
  QArle arle = writer.view();
  dumpRearle(arle);
  return arle;
}

// Appends to runs without clearing it, in coordinates that include the origin.
void QArle::toRuns(std::vector<QRun>& runs) const {
  QArleReader reader(*this, originX_, originY_);
  while (!reader.atEnd()) {
    runs.push_back(reader.run());
    reader.readPosition();
  }
}

std::string QArle::picture() const {
  const QArleBox b = box();
  if (b.height == 0) return "<arle is empty>\n";
  if ((long long)(b.width + 1) * b.height > kMaxPictureChars) return "<arle is too large>\n";
  const std::size_t lineLength = std::size_t(b.width) + 1;
  std::string text(lineLength * std::size_t(b.height), ' ');
  for (int row = 0; row < b.height; ++row) {
    text[lineLength * row + lineLength - 2] = '.';
    text[lineLength * row + lineLength - 1] = '\n';
  }
  QArleReader reader(*this, 0, b.originRow);
  for (int k = 0; !reader.atEnd(); ++k) {
    const int x = reader.x(), top = reader.y();
    const int length = reader.readLength();
    for (int row = top; row < top + length; ++row)
      text[lineLength * row + x] = kRunSymbols[k % kRunSymbolCount];
    reader.readPosition();
  }
  text[lineLength * b.originRow] = '!';
  return text;
}

std::string QArle::describe(int offsetX, int offsetY, std::uint32_t colour) const {
  char offsetPart[64] = "";
  char colourPart[64] = "";
  if (offsetX != 0 || offsetY != 0)
    std::snprintf(offsetPart, sizeof offsetPart, "Offset %d/%d, ", offsetX, offsetY);
  // Only the upper four bits of each byte count, so 0x70000000 and 0x7A010203 are both left out of
  // the text.
  if (((colour ^ 0x70000000u) & 0xF0F0F0F0u) != 0)
    std::snprintf(colourPart, sizeof colourPart, "Color %06lX, ", (unsigned long)colour);
  char line[256];
  std::snprintf(line, sizeof line, "%s%s%d cuts, Crc %08lX\n", offsetPart, colourPart, runCount(),
                (unsigned long)crc());
  return line;
}

void QArle::rasterize(QBitmap& bitmap) const {
  QLET_ASSERT(!isEmpty());
  const QArleBox b = box();
  bitmap.create(3, b.width, b.height);
  bitmap.clear(0);
  QArleReader reader(*this, 0, b.originRow);
  while (!reader.atEnd()) {
    const QRun r = reader.run();
    for (int row = r.y; row < r.y + r.length; ++row) bitmap.setColour(r.x, row, 0xFFFFFF);
    reader.readPosition();
  }
}

void QArle::saveAsBmp(const std::string& path) const {
  QBitmap bitmap;
  rasterize(bitmap);
  bitmap.saveBmp(path);
}

// ---- QArleWriter

void QArleWriter::reserve(int runs) {
  QLET_ASSERT(!block_);
  if (runs < 1) runs = 10;
  // At least one length byte per run and one position byte between runs: 3 runs need 5. Longer
  // codes are left to grow().
  capacity_ = 2 * std::size_t(runs) - 1;
  block_.reset(new std::uint8_t[capacity_]);
  size_ = 0;
}

void QArleWriter::grow() {
  // The added 1 lets growth start from an empty writer: 0, 1, 3, 7.
  const std::size_t capacity = 2 * size_ + 1;
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[capacity]);
  if (size_) std::memcpy(block.get(), block_.get(), size_);
  block_ = std::move(block);
  capacity_ = capacity;
}

void QArleWriter::putLongLength(int length) {
  // 62 gives 1F 1F 00 and 70 gives 1F 1F 08: the last byte is below 0x1F even if it has to be 0.
  for (int pieces = length / 31; pieces > 0; --pieces) put(0x1F);
  put(std::uint8_t(length % 31));
}

void QArleWriter::putFarPosition(int x, int y) {
  long long d = (long long)x - lastX_;
  if (d >= 2) {
    if (d >= 32) {
      // Taking 1 off before dividing keeps the rest within 1 to 31. For d = 70 this writes two
      // steps of 31 and leaves 8; for 32 it writes one and leaves 1, which the vertical code takes
      // over.
      for (long long k = (d - 1) / 31; k > 0; --k) put(kRight + 31);
      d = (d - 1) % 31 + 1;
    }
    if (d >= 2) {
      put(std::uint8_t(kRight + d));
      d = 0;
    }
  }
  // d is now 0 (same column) or 1 (next column, folded into the vertical code).
  long long v = (long long)y - lastEnd_;
  if (v >= 0) {
    if (v >= 32) {
      for (long long k = (v - 1) / 31; k > 0; --k) {
        // Only the first vertical code may enter the next column; d is then cleared so that the
        // others stay in it.
        put(d == 1 ? kNextDown + 31 : kDown + 31);
        d = 0;
      }
      v = (v - 1) % 31 + 1;
    }
    put(std::uint8_t((d == 1 ? kNextDown : kDown) + v));
  } else {
    long long up = -v;
    if (up > 31) {
      for (long long k = (up - 1) / 31; k > 0; --k) {
        put(d == 1 ? kNextUp + 31 : kUp + 31);
        d = 0;
      }
      up = (up - 1) % 31 + 1;
    }
    put(std::uint8_t((d == 1 ? kNextUp : kUp) + up));
  }
}

void QArleWriter::shrinkToFit() {
  if (!block_ || size_ == capacity_) return;
  if (size_ == 0) {
    release();
    return;
  }
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size_]);
  std::memcpy(block.get(), block_.get(), size_);
  block_ = std::move(block);
  capacity_ = size_;
}

QArle QArleWriter::take() {
  QArle arle = size_ ? QArle(std::move(block_), size_, originX_, originY_) : QArle();
  // The move leaves size_ and capacity_ describing a block that is gone, so they are reset too.
  release();
  return arle;
}

QArle QArleWriter::takeCopy() {
  QArle arle = QArle::copyOf({block_.get(), size_}, originX_, originY_);
  // The block is kept for the next arle, which spares an allocation.
  size_ = 0;
  return arle;
}

void QArleWriter::release() noexcept {
  block_.reset();
  size_ = capacity_ = 0;
  lastX_ = lastEnd_ = originX_ = originY_ = 0;
}

// ---- QArleReader

void QArleReader::open(const std::uint8_t* from, const std::uint8_t* to, int x, int y) {
  QLET_ASSERT(from <= to);
  base_ = from;
  pos_ = 0;
  end_ = std::size_t(to - from);
  x_ = startX_ = x;
  y_ = startY_ = y;
}

void QArleReader::readColumnStart() {
  QLET_ASSERT(pos_ < end_ && (base_[pos_] & 0x80));
  readPosition();
}

// Stops at the end or in front of the code that leads to the next column, where readColumnStart
// expects to be.
void QArleReader::skipColumn() {
  readLength();
  while (pos_ < end_ && !(base_[pos_] & 0x80)) {
    readPosition();
    readLength();
  }
}

// Call it after a length has been read. It returns 0 when column c holds runs, a positive distance
// when the reader landed beyond it and a negative one when the arle ended first: from column 2
// with only column 5 to follow, c = 4 gives 1 and c = 9 gives -4.
int QArleReader::advanceToColumn(int c) {
  while (pos_ < end_ && x_ < c) {
    readPosition();
    readLength();
  }
  while (pos_ < end_ && !(base_[pos_] & 0x80)) {
    readPosition();
    readLength();
  }
  return x_ - c;
}

void QArleReader::scanForward(std::size_t to) {
  QLET_ASSERT(pos_ <= to && to <= end_);
  for (; pos_ < to; ++pos_) {
    const std::uint8_t code = base_[pos_];
    const std::uint8_t cls = code & kClassMask;
    QLET_ASSERT(cls != kBad60 && cls != kBadE0);
    if (code < 0x20)
      y_ += code;
    else
      applyCode(code);
  }
}

// The codes are relative, so each can be undone alone: kNextDown + 5 took (3, 10) to (4, 15), and
// going back restores (3, 10).
void QArleReader::scanBackward(std::size_t to) {
  QLET_ASSERT(to <= pos_);
  if (pos_ > end_) pos_ = end_;
  while (pos_ > to) {
    const std::uint8_t code = base_[--pos_];
    const int n = code & 0x1F;
    switch (code & kClassMask) {
      case 0x00:
        y_ -= n;
        break;
      case kUp:
        y_ += n;
        break;
      case kDown:
        y_ -= n;
        break;
      case kRight:
        x_ -= n;
        break;
      case kNextUp:
        x_ -= 1;
        y_ += n;
        break;
      case kNextDown:
        x_ -= 1;
        y_ -= n;
        break;
      default:
        QLET_ASSERT(false);
    }
  }
}

QArle QArleReader::prefix() const {
  return QArle::borrowed(base_, base_ + std::min(pos_, end_), startX_, startY_);
}

QRun QArleReader::run() {
  QRun r;
  // Position first: readLength moves y_ to the end of the run.
  r.x = x_;
  r.y = y_;
  r.length = readLength();
  return r;
}

std::span<const std::uint8_t> shortRunBytes(int length) {
  static constexpr auto kRuns = [] {
    std::array<std::uint8_t, kShortRunLimit> runs{};
    for (int n = 0; n < kShortRunLimit; ++n) runs[std::size_t(n)] = std::uint8_t(n);
    return runs;
  }();
  QLET_ASSERT(length >= 1 && length < kShortRunLimit);
  // Byte n of the table holds n, so a run of 5 is the single byte 05, and the static table keeps
  // the span valid after the return.
  return {&kRuns[std::size_t(length)], 1};
}

/*
 * Keeps a bitmap in memory as a BMP file image, header and bottom-up rows in one block, with a
 * table of row pointers that counts from the top. Creating and loading both end in build, which
 * needs the block at its final size. A plain 24-bit bottom-up file is taken over without decoding;
 * other accepted formats are decoded into a separate 24-bit bitmap that is moved in when complete.
 * Damaged data therefore throws before the target changes. Stacking assembles such a block from
 * several bitmaps and loads it.
 */
#include "capture/patterns/bitmap.h"

#include <algorithm>
#include <bit>

#include "capture/patterns/file_io.h"
#include "capture/patterns/patterns_error.h"
#include "capture/patterns/little_endian.h"

using patterns::Error;

namespace {

using patterns::le::get16;
using patterns::le::get32;
// Stores the low 16 bits of v, low byte first, whatever the byte order of the machine. Higher bits
// are dropped, which put32 relies on for its first half.
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

[[noreturn]] void badFormat() {
  throw Error(patterns::kBadBitmapFormat);
}

// One colour channel of a 16- or 32-bit pixel: shifted down to the mask's lowest set bit and
// up (or down) to fill 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    // countr_zero(0) is 32, and a 32-bit value must not be shifted by 32; an absent channel keeps
    // its zeros and reads as 0.
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::bit_width(m >> shift);
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    std::uint32_t v = (pixel & mask) >> shift;
    // Mask 0x7C00 has shift 10 and 5 bits, so a full channel of 31 becomes 31 << 3 = 248, not 255.
    // A 10-bit channel loses its 2 lowest bits instead.
    return std::uint8_t(bits <= 8 ? v << (8 - bits) : v >> (bits - 8));
  }
};

// Decodes the pixel data of a BMP image that cannot be taken over as it is.
class BmpDecoder {
 public:
  BmpDecoder(const std::vector<std::uint8_t>& block, QBitmap& out, bool topDown)
      : block_(block), out_(out), topDown_(topDown) {}

  void readPalette(std::size_t paletteOffset, std::size_t pixelOffset, std::uint32_t coloursUsed, int bpp) {
    std::size_t count = std::size_t(1) << bpp;
    if (coloursUsed != 0 && coloursUsed < count) count = coloursUsed;
    // Some writers leave out part of the table; only entries before the pixel data exist.
    const std::size_t room = pixelOffset > paletteOffset ? (pixelOffset - paletteOffset) / 4 : 0;
    // loadBmpImage has checked that pixelOffset lies within the block, so the entries read below
    // do too. The limit of 1 << bpp, with bpp at most 8, keeps them inside palette_.
    paletteSize_ = std::min(count, room);
    for (std::size_t i = 0; i < paletteSize_; ++i)
      palette_[i] = get32(&block_[paletteOffset + 4 * i]) & 0xFFFFFF;
  }

  // Uncompressed rows of bpp bits, 4-byte aligned.
  void decodeRows(std::size_t offset, int bpp, std::uint32_t redMask, std::uint32_t greenMask,
                  std::uint32_t blueMask) {
    const int width = out_.width(), height = out_.height();
    // Rows are padded to whole 32-bit words: 5 pixels of 4 bits are 20 bits, (20 + 31) / 32 = 1
    // word, 4 bytes.
    const std::size_t srcStride = (std::size_t(bpp) * std::size_t(width) + 31) / 32 * 4;
    // Dividing the room by the stride avoids a product that could overflow; the stride is not 0
    // because the width is positive.
    if (offset > block_.size() || (block_.size() - offset) / srcStride < std::size_t(height)) badFormat();
    const Channel red(redMask), green(greenMask), blue(blueMask);
    for (int i = 0; i < height; ++i) {
      const std::uint8_t* src = &block_[offset + srcStride * std::size_t(i)];
      std::uint8_t* dst = out_.row(destRow(i));
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / bpp;
          const std::uint32_t mask = (1u << bpp) - 1;
          for (int x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits: with 4 bits, pixel 0 is shifted by 4
            // and pixel 1 by 0.
            const int shift = 8 - bpp * (x % perByte + 1);
            putIndex(dst, x, (src[x / perByte] >> shift) & mask);
          }
          break;
        }
        case 16:
        case 32:
          for (int x = 0; x < width; ++x) {
            const std::uint32_t v = bpp == 16 ? get16(src + 2 * x) : get32(src + 4 * x);
            // Pixels are stored blue, green, red, the order of 24-bit BMP rows.
            dst[3 * x] = blue(v);
            dst[3 * x + 1] = green(v);
            dst[3 * x + 2] = red(v);
          }
          break;
        case 24:
          std::memcpy(dst, src, std::size_t(width) * 3);
          break;
        default:
          badFormat();
      }
    }
  }

  // Run-length coded 8-bit (bpp 8) or 4-bit (bpp 4) data, bottom-up. Some writers fill each row
  // up to its 4-byte-aligned length; those padding pixels are dropped. Runs, deltas and literal
  // stretches that go further or leave the image, and data that ends before the end-of-bitmap
  // escape, are damage.
  void decodeRle(std::size_t offset, int bpp) {
    const int height = out_.height();
    // The width including padding pixels: 5 pixels of 8 bits are 40 bits, rounded up to 64, so 8
    // pixels. putIndex drops those beyond the real width.
    const int width = int((std::size_t(out_.width()) * bpp + 31) / 32 * 32 / std::size_t(bpp));
    std::size_t p = offset;
    const std::size_t end = block_.size();
    int x = 0, y = 0;
    for (;;) {
      // The difference is unsigned and would wrap if p were past the end, so that is ruled out
      // first.
      if (p > end || end - p < 2) badFormat();
      const int count = block_[p], value = block_[p + 1];
      p += 2;
      if (count > 0) {
        // y equals height after the escape that ends the last row; from there only escapes are
        // accepted, not pixels.
        if (y >= height || count > width - x) badFormat();
        std::uint8_t* dst = out_.row(height - 1 - y);
        // In 4-bit data the value holds two indexes that take turns: count 3 with value 0x12 gives
        // 1, 2, 1.
        for (int k = 0; k < count; ++k)
          putIndex(dst, x + k, bpp == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 15));
        x += count;
      } else if (value == 0) {
        x = 0;
        ++y;
      } else if (value == 1) {
        // Pixels not reached by now keep what clear() wrote before decoding.
        return;
      } else if (value == 2) {
        if (end - p < 2) badFormat();
        x += block_[p];
        y += block_[p + 1];
        p += 2;
        // A delta may land exactly on the right or lower edge; a run or literal stretch from there
        // fails its own check.
        if (x > width || y > height) badFormat();
      } else {
        const std::size_t bytes = bpp == 8 ? std::size_t(value) : (std::size_t(value) + 1) / 2;
        // Literal stretches fill an even number of bytes: 5 pixels of 4 bits take 3 bytes and are
        // followed by 1 byte of filler.
        const std::size_t padded = (bytes + 1) & ~std::size_t(1);
        if (end - p < padded || y >= height || value > width - x) badFormat();
        std::uint8_t* dst = out_.row(height - 1 - y);
        for (int k = 0; k < value; ++k) {
          const std::uint8_t b = block_[p + (bpp == 8 ? std::size_t(k) : std::size_t(k) / 2)];
          putIndex(dst, x + k, bpp == 8 ? b : (k % 2 == 0 ? b >> 4 : b & 15));
        }
        x += value;
        p += padded;
      }
    }
  }

 private:
  // A bottom-up file starts with the lowest row, so with 10 rows file row 0 goes to row 9.
  int destRow(int fileRow) const { return topDown_ ? fileRow : out_.height() - 1 - fileRow; }
  void putIndex(std::uint8_t* dst, int x, std::uint32_t index) {
    // Checked before the padding test, so a bad index in a padding pixel is damage too. With no
    // palette read, paletteSize_ is 0 and no index passes.
    if (index >= paletteSize_) badFormat();
    if (x >= out_.width()) return;  // row padding
    const std::uint32_t c = palette_[index];
    dst[3 * x] = std::uint8_t(c);
    dst[3 * x + 1] = std::uint8_t(c >> 8);
    dst[3 * x + 2] = std::uint8_t(c >> 16);
  }

  // Both references are borrowed, and `out` must already have its final size, because the decoding
  // loops take width and height from it.
  const std::vector<std::uint8_t>& block_;
  QBitmap& out_;
  bool topDown_;
  std::uint32_t palette_[256] = {};
  std::size_t paletteSize_ = 0;
};

}  // namespace

// The row pointers point into storage_, so it must be at its final size before this call, and
// resizing it later would leave them dangling.
void QBitmap::build(int bytesPerPixel, int width, int height, std::size_t pixelStart) {
  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
  stride_ = strideFor(bytesPerPixel, width);
  pixelStart_ = pixelStart;
  rows_.resize(std::size_t(height));
  // The lowest row comes first in the block: with 3 rows, row 0 starts 2 strides after pixelStart.
  std::uint8_t* bottom = storage_.data() + pixelStart;
  for (int i = 0; i < height; ++i)
    rows_[std::size_t(i)] = bottom + std::size_t(stride_) * std::size_t(height - 1 - i);

  std::uint8_t* h = storage_.data();
  h[0] = 'B';
  h[1] = 'M';
  put32(h + 2, std::uint32_t(fileSize()));
  put32(h + 6, 0);
  put32(h + 10, std::uint32_t(pixelStart));
  // Written even when the file taken over had a longer info header; the pixel offset at byte 10
  // still leads past the extra bytes.
  put32(h + 14, 40);
  put32(h + 18, std::uint32_t(width));
  // A positive height marks the rows as bottom-up, in line with the row table.
  put32(h + 22, std::uint32_t(height));
  put16(h + 26, 1);
  put16(h + 28, std::uint32_t(8 * bytesPerPixel));
  put32(h + 30, 0);
  put32(h + 34, std::uint32_t(imageSize()));
  put32(h + 38, 1);
  put32(h + 42, 1);
  put32(h + 46, 0);
  put32(h + 50, 0);
}

void QBitmap::create(int bytesPerPixel, int width, int height) {
  QLET_ASSERT(isEmpty());
  QLET_ASSERT(bytesPerPixel >= 1 && bytesPerPixel <= 4);
  QLET_ASSERT(width > 0 && height > 0);
  const std::size_t image = std::size_t(strideFor(bytesPerPixel, width)) * std::size_t(height);
  if (width > 0x1FFFFFFF || image > kMaxPixelBytes) throw Error(patterns::kBitmapTooLarge);
  // The spare bytes keep a 4-byte access at the last pixel inside the block: 1 for 24-bit pixels,
  // 3 for 8-bit ones.
  storage_.resize(kHeaderBytes + image + std::size_t(4 - bytesPerPixel));
  build(bytesPerPixel, width, height, kHeaderBytes);
}

// Fills row padding and spare bytes along with the pixels and leaves the header alone.
void QBitmap::clear(std::uint8_t value) {
  std::memset(storage_.data() + pixelStart_, value, storage_.size() - pixelStart_);
}

void QBitmap::loadBmpImage(std::vector<std::uint8_t> block) {
  const std::size_t size = block.size();
  // The size test comes first, as the header fields below are read at fixed offsets without
  // further checks.
  if (size < kHeaderBytes || block[0] != 'B' || block[1] != 'M') badFormat();
  const std::uint8_t* h = block.data();
  const std::int32_t width = std::int32_t(get32(h + 18));
  const std::int32_t fileHeight = std::int32_t(get32(h + 22));
  if (width > 0x1FFFFFFF || fileHeight == 0x7FFFFFFF || get16(h + 26) != 1) badFormat();
  // Width and height come from outside: a zero or negative width, a zero height or the height
  // that cannot be negated are damage. A negative height marks a top-down image.
  if (width <= 0 || fileHeight == 0 || fileHeight == INT32_MIN) badFormat();
  const bool topDown = fileHeight < 0;
  const int height = topDown ? -fileHeight : fileHeight;
  const std::size_t pixelOffset = get32(h + 10);
  const std::uint32_t infoSize = get32(h + 14);
  const int bpp = int(get16(h + 28));
  const std::uint32_t compression = get32(h + 30);
  const std::uint32_t coloursUsed = get32(h + 46);
  // Comparing infoSize with the remaining size keeps the sum that follows it from overflowing.
  if (infoSize < 40 || infoSize > size - kInfoHeaderOffset || pixelOffset < kInfoHeaderOffset + infoSize ||
      pixelOffset > size)
    badFormat();
  // Measured for the 24-bit result, not the source: a short run-length file can declare a huge
  // image, and this stops it before memory is taken.
  const std::size_t image = std::size_t(strideFor(3, width)) * std::size_t(height);
  if (image > kMaxPixelBytes) throw Error(patterns::kBitmapTooLarge);

  if (coloursUsed == 0 && bpp == 24 && compression == 0 && !topDown) {
    if (size - pixelOffset < image) badFormat();
    // Taken over as it is; the spare byte after the last row is the only addition.
    block.resize(pixelOffset + image + 1);
    // All format checks for this path are done, so the old content can go.
    release();
    storage_ = std::move(block);
    build(3, width, height, pixelOffset);
    return;
  }

  // Uncompressed pixel data must be all there before anything is allocated for it.
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) badFormat();
  // Run-length data has no size that follows from the dimensions, so decodeRle checks its input as
  // it goes.
  if (compression == 0 || compression == 3) {
    const std::size_t srcStride = (std::size_t(bpp) * std::size_t(width) + 31) / 32 * 4;
    if ((size - pixelOffset) / srcStride < std::size_t(height)) badFormat();
  }
  QBitmap out;
  out.create(3, width, height);
  out.clear();
  BmpDecoder decoder(block, out, topDown);
  const std::size_t paletteOffset =
      kInfoHeaderOffset + infoSize + (compression == 3 && infoSize == 40 ? 12 : 0);
  if (compression == 3 && (bpp == 16 || bpp == 32)) {
    // The three 4-byte channel masks follow the first 40 bytes of the info header, at bytes 54 to
    // 65.
    if (size < kHeaderBytes + 12) badFormat();
    decoder.decodeRows(pixelOffset, bpp, get32(h + 54), get32(h + 58), get32(h + 62));
  } else if (compression == 0 && bpp == 16) {
    decoder.decodeRows(pixelOffset, bpp, 0x7C00, 0x03E0, 0x001F);
  } else if (compression == 0 && (bpp == 32 || bpp == 24)) {
    decoder.decodeRows(pixelOffset, bpp, 0xFF0000, 0xFF00, 0xFF);
  } else if (compression == 0 && (bpp == 1 || bpp == 4 || bpp == 8)) {
    decoder.readPalette(paletteOffset, pixelOffset, coloursUsed, bpp);
    decoder.decodeRows(pixelOffset, bpp, 0, 0, 0);
  } else if (((compression == 1 && bpp == 8) || (compression == 2 && bpp == 4)) && !topDown) {
    decoder.readPalette(paletteOffset, pixelOffset, coloursUsed, bpp);
    // decodeRle counts rows from the bottom without destRow, so run-length data with a negative
    // height is refused by the last branch.
    decoder.decodeRle(pixelOffset, bpp);
  } else {
    badFormat();
  }
  moveFrom(out);
}

void QBitmap::loadBmpFile(const std::string& path) {
  loadBmpImage(patterns::readWholeFile(path));
}

// The first bitmap ends up on top. All must be 24-bit and of equal size. The target may be one of
// them, since it changes only after the copying is done.
void QBitmap::stackVertically(std::span<const QBitmap* const> bitmaps) {
  QLET_ASSERT(!bitmaps.empty());
  const QBitmap& first = *bitmaps[0];
  QLET_ASSERT(first.bytesPerPixel_ == 3);
  const std::size_t n = bitmaps.size();
  const std::size_t image = first.imageSize();
  // Dividing the limit by n avoids overflow in image * n.
  if (image > kMaxPixelBytes / n) throw Error(patterns::kBitmapTooLarge);
  std::vector<std::uint8_t> block(kHeaderBytes + image * n + 1);
  // build wrote this header, so it describes a plain 24-bit image, and only the fields that depend
  // on the pixel offset or total height need new values.
  std::memcpy(block.data(), first.storage_.data(), kHeaderBytes);
  put32(block.data() + 2, std::uint32_t(kHeaderBytes + image * n));
  put32(block.data() + 10, kHeaderBytes);
  put32(block.data() + 22, std::uint32_t(first.height_ * n));
  put32(block.data() + 34, std::uint32_t(image * n));
  std::uint8_t* out = block.data() + kHeaderBytes;
  // Rows are stored bottom-up, so the last bitmap is copied first: with 3 bitmaps the order is 2,
  // 1, 0.
  for (std::size_t i = n; i-- > 0;) {
    const QBitmap& b = *bitmaps[i];
    // A bitmap of another width or depth would be read past its end.
    QLET_ASSERT(b.width_ == first.width_ && b.bytesPerPixel_ == 3 && b.height_ == first.height_);
    std::memcpy(out, b.storage_.data() + b.pixelStart_, image);
    out += image;
  }
  loadBmpImage(std::move(block));
}

void QBitmap::saveBmp(const std::string& path) const {
  QLET_ASSERT(!isEmpty());
  patterns::writeWholeFile(patterns::withDefaultExtension(path, ".Bmp"), fileImage());
}

// Compares the pixel bytes of the rows and ignores their padding. An empty bitmap has 0 bytes per
// pixel and fails the assertion.
bool QBitmap::equals(const QBitmap& other) const {
  QLET_ASSERT(bytesPerPixel_ == 3 && other.bytesPerPixel_ == 3);
  if (width_ != other.width_ || height_ != other.height_) return false;
  for (int i = 0; i < height_; ++i)
    if (std::memcmp(row(i), other.row(i), std::size_t(width_) * 3) != 0) return false;
  return true;
}

void QBitmap::moveFrom(QBitmap& other) noexcept {
  // Moving onto itself would end in the clearing below and lose the content.
  if (&other == this) return;
  storage_ = std::move(other.storage_);
  // Moving a vector hands over its buffer without relocating it, so the row pointers still match
  // the moved storage_.
  rows_ = std::move(other.rows_);
  width_ = other.width_;
  height_ = other.height_;
  bytesPerPixel_ = other.bytesPerPixel_;
  stride_ = other.stride_;
  pixelStart_ = other.pixelStart_;
  other.storage_.clear();
  other.rows_.clear();
  other.width_ = other.height_ = other.bytesPerPixel_ = other.stride_ = 0;
  other.pixelStart_ = 0;
}

void QBitmap::release() noexcept {
  storage_ = {};
  rows_ = {};
  width_ = height_ = bytesPerPixel_ = stride_ = 0;
  pixelStart_ = 0;
}

void QBitmap::RowIterator::nextPixel() {
  // The iterator has no position past the last pixel: a row of 3 pixels allows 2 steps.
  QLET_ASSERT(column_ + 1 < bitmap_->width_);
  ++column_;
  pixel_ += bitmap_->bytesPerPixel_;
}

/*
 * Turns a 24-bit bitmap into a single-image GIF in memory, and optionally writes it to a file.
 * encodeGif() lays down the header, a fixed 256-colour table and the image descriptor, then lets
 * LzwEncoder append the compressed pixels to the same vector. In the encoder, encode() finds the
 * codes, output() packs them into bits, and byte() and flush() cut the stream into length-prefixed
 * blocks. An encoder object serves one image, as its code counter and bit state are not reset at
 * the start.
 */
#include "capture/patterns/gif.h"

#include <array>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/file_io.h"
#include "capture/patterns/patterns_error.h"

namespace {

// The classic GIF LZW encoder: a 5003-entry open-addressing string table keyed by
// (pixel << 12) + prefix, codes of 9 to 12 bits, a clear code when the table is full.
class LzwEncoder {
 public:
  explicit LzwEncoder(std::vector<std::uint8_t>& out) : out_(out) {}

  void encode(const QBitmap& bitmap) {
    // Needed before the first look-up: the array starts as zeros, and 0 is the valid key of pixel
    // 0 after prefix 0, while -1 marks a free slot.
    clearTable();
    output(kClearCode);
    bool first = true;
    int prefix = 0;
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x) {
        const int pixel = gifPaletteIndex(bitmap.colour(x, y));
        if (first) {
          prefix = pixel;
          first = false;
          continue;
        }
        // A prefix is below 4096 and so fits under the shifted pixel, which makes the key unique
        // to the pair. The hash on the next line stays at or below 4095, inside the table.
        const std::int32_t key = (std::int32_t(pixel) << kMaxBits) + prefix;
        int i = (pixel << kHashShift) ^ prefix;
        if (hashKeys_[std::size_t(i)] == key) {
          prefix = codes_[std::size_t(i)];
          continue;
        }
        if (hashKeys_[std::size_t(i)] >= 0) {
          const int step = i == 0 ? 1 : kHashSize - i;
          bool found = false;
          // Steps backwards with wrap-around until the key or a free slot turns up. A free slot
          // exists, since at most 4096 - 258 = 3838 strings are stored in 5003 places. On a miss,
          // `i` is left at that slot, and the new string is stored there.
          for (;;) {
            i -= step;
            if (i < 0) i += kHashSize;
            if (hashKeys_[std::size_t(i)] == key) {
              prefix = codes_[std::size_t(i)];
              found = true;
              break;
            }
            if (hashKeys_[std::size_t(i)] < 0) break;
          }
          if (found) continue;
        }
        output(prefix);
        prefix = pixel;
        if (nextCode_ < kMaxCodes) {
          codes_[std::size_t(i)] = std::uint16_t(nextCode_++);
          hashKeys_[std::size_t(i)] = key;
        } else {
          clearTable();
          nextCode_ = kClearCode + 2;
          // Set before the call, so that output() still writes the clear code at the current width
          // and drops to 9 bits afterwards. The current pixel is already the prefix of the first
          // new string.
          clearPending_ = true;
          output(kClearCode);
        }
      }
    output(prefix);
    output(kEndCode);
  }

 private:
  static constexpr int kMaxBits = 12;
  static constexpr int kMaxCodes = 1 << kMaxBits;
  static constexpr int kHashSize = 5003;
  static constexpr int kHashShift = 4;
  static constexpr int kInitBits = 9;
  static constexpr int kClearCode = 256;
  static constexpr int kEndCode = 257;

  void clearTable() { hashKeys_.fill(-1); }

  void output(int code) {
    // Codes are packed from the low bit up. At most 7 bits remain from the previous call, so with
    // a 12-bit code 19 of the 32 bits are in use.
    accumulator_ |= std::uint32_t(code) << bitCount_;
    bitCount_ += codeBits_;
    while (bitCount_ >= 8) {
      byte(std::uint8_t(accumulator_));
      accumulator_ >>= 8;
      bitCount_ -= 8;
    }
    // The width grows when the next free code no longer fits; a clear code starts again at 9.
    if (clearPending_) {
      codeBits_ = kInitBits;
      maxCode_ = (1 << codeBits_) - 1;
      clearPending_ = false;
    } else if (nextCode_ > maxCode_) {
      ++codeBits_;
      // At 12 bits the limit becomes 4096, which nextCode_ cannot exceed, so the width does not
      // grow to 13.
      maxCode_ = codeBits_ == kMaxBits ? kMaxCodes : (1 << codeBits_) - 1;
    }
    if (code == kEndCode) {
      // Writes the last incomplete byte, its unused high bits zero, and then the partly filled
      // block.
      while (bitCount_ > 0) {
        byte(std::uint8_t(accumulator_));
        accumulator_ >>= 8;
        bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
      }
      flush();
    }
  }

  void byte(std::uint8_t b) {
    block_[blockSize_++] = b;
    if (blockSize_ == 254) flush();
  }
  void flush() {
    // An empty block must not be written, because a length of 0 marks the end of the image data.
    if (blockSize_ == 0) return;
    out_.push_back(std::uint8_t(blockSize_));
    out_.insert(out_.end(), block_.begin(), block_.begin() + blockSize_);
    blockSize_ = 0;
  }

  std::vector<std::uint8_t>& out_;
  std::array<std::int32_t, kHashSize> hashKeys_{};
  std::array<std::uint16_t, kHashSize> codes_{};
  int nextCode_ = kClearCode + 2;
  int codeBits_ = kInitBits;
  int maxCode_ = (1 << kInitBits) - 1;
  bool clearPending_ = false;
  std::uint32_t accumulator_ = 0;
  int bitCount_ = 0;
  std::array<std::uint8_t, 254> block_{};
  int blockSize_ = 0;
};

void put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> encodeGif(const QBitmap& bitmap) {
  QLET_ASSERT(!bitmap.isEmpty() && bitmap.bytesPerPixel() == 3);
  // GIF stores width and height in 16 bits.
  if (bitmap.width() > 0xFFFF || bitmap.height() > 0xFFFF)
    throw patterns::Error(patterns::kPictureTooLargeForGif);
  std::vector<std::uint8_t> out;
  out.reserve(13 + 768 + 10 + 1 + std::size_t(bitmap.width()) * std::size_t(bitmap.height()) / 2 + 64);
  for (char c : std::string_view("GIF89a")) out.push_back(std::uint8_t(c));
  put16(out, bitmap.width());
  put16(out, bitmap.height());
  out.push_back(0xE7);  // global colour table of 256 entries, colour resolution 6
  out.push_back(0);     // background colour index
  out.push_back(0);     // pixel aspect ratio
  // Entries 0 to 215 form a 6 x 6 x 6 colour cube in steps of 51, and the rest are white. Index 43
  // is 36 + 6 + 1 and gives 51, 51, 51. The order has to agree with gifPaletteIndex().
  for (int i = 0; i < 256; ++i) {
    const int r = i < 216 ? 51 * (i / 36) : 255;
    const int g = i < 216 ? 51 * (i / 6 % 6) : 255;
    const int b = i < 216 ? 51 * (i % 6) : 255;
    out.push_back(std::uint8_t(r));
    out.push_back(std::uint8_t(g));
    out.push_back(std::uint8_t(b));
  }
  out.push_back(0x2C);
  put16(out, 0);
  put16(out, 0);
  put16(out, bitmap.width());
  put16(out, bitmap.height());
  out.push_back(0);  // no local table, not interlaced
  // Must match the encoder: 8 implies clear code 256, end code 257 and a first code width of 9
  // bits.
  out.push_back(8);  // LZW minimum code size
  LzwEncoder(out).encode(bitmap);
  out.push_back(0);  // end of the image data
  out.push_back(0x3B);
  return out;
}

void saveGif(const QBitmap& bitmap, const std::string& path) {
  // The picture is encoded completely before the write begins, so one that is too large throws
  // without the file being touched.
  patterns::writeWholeFile(path, encodeGif(bitmap));
}

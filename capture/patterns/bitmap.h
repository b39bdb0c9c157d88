#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// An in-memory picture held as one complete BMP file image: the 14-byte file header, the
// 40-byte info header, the pixel rows bottom-up (each 4-byte aligned), then 4 - bytes per pixel
// spare bytes so that any pixel can be read as a 32-bit little-endian word. Keeping the file
// image whole lets GetDIBits write straight into it, saving is one write and stacking is a copy
// of rows. Row 0 is the top row. Pixel bytes are blue, green, red.
//
// One owner: a QBitmap is moved, never copied; moving leaves the source empty.
class QBitmap {
 public:
  static constexpr int kHeaderBytes = 54;
  static constexpr int kInfoHeaderOffset = 14;

  QBitmap() = default;
  QBitmap(const QBitmap&) = delete;
  QBitmap& operator=(const QBitmap&) = delete;
  QBitmap(QBitmap&& other) noexcept { moveFrom(other); }
  QBitmap& operator=(QBitmap&& other) noexcept {
    if (this != &other) moveFrom(other);
    return *this;
  }

  bool isEmpty() const { return storage_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerPixel() const { return bytesPerPixel_; }
  int stride() const { return stride_; }

  // The bitmap must be empty; bytes per pixel 1 to 4, width and height above 0. Pixel contents
  // are undefined: callers that need a clean picture call clear().
  void create(int bytesPerPixel, int width, int height);
  // Sets every pixel byte (alignment and spare bytes included) to `value`; 0 is black.
  void clear(std::uint8_t value = 0);

  // Loads a BMP file image of any common variant: 1, 4 and 8 bits per pixel with a palette,
  // RLE4 and RLE8, 16 and 32 bits with or without colour masks, 24 bits with or without a
  // colour table, bottom-up or top-down. The result always has 3 bytes per pixel. A 24-bit
  // bottom-up image without colour table is taken over as it is (no copy of the pixels).
  // Damaged or unsupported images raise patterns::kBadBitmapFormat (images whose pixels would
  // need more than kMaxPixelBytes raise kBitmapTooLarge); the bitmap is then left unchanged.
  void loadBmpImage(std::vector<std::uint8_t> block);
  // Reads the file and loads it with loadBmpImage.
  void loadBmpFile(const std::string& path);

  // Replaces this bitmap with one showing bitmaps[0] on top and the others below it in order.
  // All must have 3 bytes per pixel and the width of the first.
  void stackVertically(std::span<const QBitmap* const> bitmaps);

  // Writes the file image to `path` (".Bmp" is added when the name has no extension). A file
  // that cannot be written raises a file error and is not left half-written.
  void saveBmp(const std::string& path) const;

  // Same size and depth, and the same first width * 3 bytes of every row. Both must have 3 bytes
  // per pixel.
  bool equals(const QBitmap& other) const;

  void moveFrom(QBitmap& other) noexcept;
  void release() noexcept;

  std::uint8_t* row(int index) { return rows_[index]; }
  const std::uint8_t* row(int index) const { return rows_[index]; }
  // The pixel's colour as 0x00RRGGBB (3 bytes per pixel only).
  std::uint32_t colour(int x, int y) const {
    std::uint32_t word;
    std::memcpy(&word, rows_[y] + 3 * x, 4);
    return word & 0xFFFFFF;
  }
  void setColour(int x, int y, std::uint32_t colour) {
    std::uint8_t* p = rows_[y] + 3 * x;
    p[0] = std::uint8_t(colour);
    p[1] = std::uint8_t(colour >> 8);
    p[2] = std::uint8_t(colour >> 16);
  }

  // The BMP file image (headers, rows, spare bytes), for saving and for the clipboard.
  std::span<const std::uint8_t> fileImage() const { return {storage_.data(), fileSize()}; }
  // The info header and the bottom row, where GetDIBits writes.
  std::uint8_t* infoHeader() { return storage_.data() + kInfoHeaderOffset; }
  std::uint8_t* pixelRows() { return storage_.data() + pixelStart_; }
  std::size_t imageSize() const { return std::size_t(stride_) * std::size_t(height_); }
  std::size_t fileSize() const { return pixelStart_ + imageSize(); }

  // Largest pixel area (stride * height) a loaded or created bitmap may have.
#ifdef QLET_MAX_PIXEL_BYTES  // smaller in the fuzzing build, so that huge claims stay cheap
  static constexpr std::size_t kMaxPixelBytes = QLET_MAX_PIXEL_BYTES;
#else
  static constexpr std::size_t kMaxPixelBytes = std::size_t(1) << 28;
#endif

  // Steps through the rows top-down and along one row pixel by pixel.
  class RowIterator {
   public:
    RowIterator(const QBitmap& bitmap, int row = 0) : bitmap_(&bitmap), row_(row) { reset(); }
    bool atEnd() const { return row_ >= bitmap_->height_; }
    int rowIndex() const { return row_; }
    int column() const { return column_; }
    const std::uint8_t* pixel() const { return pixel_; }
    void nextRow() {
      ++row_;
      reset();
    }
    // Refuses (assertion) to step past the last pixel of the row.
    void nextPixel();

   private:
    void reset() {
      column_ = 0;
      pixel_ = atEnd() ? nullptr : bitmap_->rows_[row_];
    }
    const QBitmap* bitmap_;
    int row_;
    int column_ = 0;
    const std::uint8_t* pixel_ = nullptr;
  };

 private:
  static int strideFor(int bytesPerPixel, int width) {
    return (bytesPerPixel * width + 3) & ~3;
  }
  // Builds the row table over storage_ and writes the headers.
  void build(int bytesPerPixel, int width, int height, std::size_t pixelStart);

  std::vector<std::uint8_t> storage_;
  std::vector<std::uint8_t*> rows_;
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  int stride_ = 0;
  std::size_t pixelStart_ = 0;
};

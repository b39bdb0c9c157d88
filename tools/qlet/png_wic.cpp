// PNG decoding on Windows: the Windows Imaging Component, reading from memory.
#include "capture/patterns/patterns_error.h"
#include "common/win32/wic_png.h"
#include "tools/qlet/image_file.h"

namespace {

// Being noreturn, it lets decodePng go on after a failed test without an else.
[[noreturn]] void bad() {
  throw patterns::Error(patterns::kBadPngFormat);
}

}  // namespace

void decodePng(const std::vector<std::uint8_t>& file, QBitmap& bitmap) {
  win32::WicPng png;
  if (!png.open(file.data(), file.size())) bad();
  const unsigned width = png.width(), height = png.height();
  // Tested before allocating; the cast makes the product a size_t one, not a 32-bit one.
  if (width == 0 || height == 0 || width > 0x1FFFFFFF ||
      std::size_t(width) * 3 * height > QBitmap::kMaxPixelBytes)
    throw patterns::Error(patterns::kBitmapTooLarge);
  std::vector<std::uint8_t> pixels(std::size_t(width) * 4 * height);
  // The stride is exactly four bytes a pixel, as composeOverWhite steps through rows without a
  // gap.
  if (!png.copyPixels(win32::WicPng::Pixels::Bgra32, std::size_t(width) * 4, pixels.data(), pixels.size()))
    bad();
  // Built aside, so `bitmap` is not touched if an earlier step throws.
  QBitmap out;
  out.create(3, int(width), int(height));
  composeOverWhite(pixels.data(), out);
  bitmap.moveFrom(out);
}

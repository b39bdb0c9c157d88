// PNG decoding natively: libpng's simplified interface.
#include <png.h>

#include <vector>

#include "capture/patterns/patterns_error.h"
#include "tools/qlet/image_file.h"

void decodePng(const std::vector<std::uint8_t>& file, QBitmap& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    throw patterns::Error(patterns::kBadPngFormat);
  // Set between the two read calls, because the first one fills in the file's own format.
  image.format = PNG_FORMAT_BGRA;
  // Checked before the pixel buffer is allocated. The width limit keeps a four-byte row within a
  // signed 32-bit integer: 0x1FFFFFFF * 4 = 0x7FFFFFFC.
  if (image.width == 0 || image.height == 0 || image.width > 0x1FFFFFFF ||
      std::size_t(image.width) * 3 * image.height > QBitmap::kMaxPixelBytes) {
    // No destructor releases the image, so it is freed before the throw.
    png_image_free(&image);
    throw patterns::Error(patterns::kBitmapTooLarge);
  }
  std::vector<std::uint8_t> pixels(std::size_t(image.width) * 4 * image.height);
  // Row stride 0 asks for packed rows, as composeOverWhite expects.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    throw patterns::Error(patterns::kBadPngFormat);
  }
  QBitmap out;
  out.create(3, int(image.width), int(image.height));
  composeOverWhite(pixels.data(), out);
  bitmap.moveFrom(out);
}

/*
 * Reads a picture file, picks the decoder by its leading bytes, and blends decoded PNG pixels over
 * white for the platform's decodePng.
 */
#include "tools/qlet/image_file.h"

#include <cstring>

#include "capture/patterns/file_io.h"
#include "capture/patterns/patterns_error.h"

void loadImageFile(const std::string& path, QBitmap& bitmap) {
  std::vector<std::uint8_t> file = patterns::readWholeFile(path);
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size tests come first, so an empty or one-byte file is refused without reading past its
  // end.
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M')
    bitmap.loadBmpImage(std::move(file));
  else if (file.size() >= 8 && std::memcmp(file.data(), kPng, 8) == 0)
    decodePng(file, bitmap);
  else
    patterns::raiseFileError(patterns::kUnknownImageFormat, path);
}

// `bitmap` must already have its size and three bytes a pixel; source rows follow each other
// without padding. Adding 127 rounds to nearest: value 0 at alpha 128 gives (0 + 255 * 127 + 127)
// / 255 = 127.
void composeOverWhite(const std::uint8_t* bgra, QBitmap& bitmap) {
  for (int y = 0; y < bitmap.height(); ++y) {
    std::uint8_t* dst = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x, bgra += 4, dst += 3) {
      const unsigned alpha = bgra[3];
      for (int c = 0; c < 3; ++c) dst[c] = std::uint8_t((bgra[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
}

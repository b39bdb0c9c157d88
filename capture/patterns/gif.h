#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QBitmap;

// GIF89a pictures of captured graphics: one image, a fixed palette of the 216 colours whose
// channels are 0, 51, 102, 153, 204 or 255 (entries 216 to 255 white), LZW-compressed.

// The palette index of a colour 0x00RRGGBB: each channel goes to the nearest of the six levels.
inline int gifPaletteIndex(std::uint32_t colour) {
  const int r = int(colour >> 16 & 255), g = int(colour >> 8 & 255), b = int(colour & 255);
  return 36 * ((r + 25) / 51) + 6 * ((g + 25) / 51) + (b + 25) / 51;
}

// The whole GIF file of a non-empty 3-bytes-per-pixel bitmap. A bitmap wider or taller than
// 65535 pixels raises patterns::kPictureTooLargeForGif.
std::vector<std::uint8_t> encodeGif(const QBitmap& bitmap);

// Writes encodeGif(bitmap) to `path`. File errors are raised as such, and a failed write leaves
// no partial file.
void saveGif(const QBitmap& bitmap, const std::string& path);

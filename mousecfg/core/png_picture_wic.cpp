// The Windows decoder: the Windows Imaging Component, reading from memory.
#include <cstring>

#include "common/win32/wic_png.h"
#include "mousecfg/core/png_picture.h"

namespace tarn {

std::optional<DecodedPicture> decodePng(const unsigned char* data, std::size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first, so the comparison never reads past a short input.
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return std::nullopt;
  win32::WicPng png;
  if (!png.open(data, size)) return std::nullopt;
  const unsigned width = png.width(), height = png.height();
  const int depth = png.indexedDepth();
  // Depth 0 means the picture is not indexed: it is fetched as 24-bit blue-green-red and gets no
  // colour table.
  const int bitCount = depth ? depth : 24;
  if (width == 0 || height == 0 || width > 65535 || height > 65535 ||
      (std::uint64_t(width) * bitCount / 8 + 4) * height > kMaxPictureBytes)
    return std::nullopt;

  DecodedPicture picture = makePicture(int(width), int(height), bitCount, depth ? 1 << depth : 0);
  if (depth) {
    std::vector<std::uint32_t> colours;
    if (!png.palette(colours)) return std::nullopt;
    // Each colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
    // dropped. Entries beyond the bitmap's table are ignored.
    for (std::size_t i = 0; i < colours.size() && int(i) < picture.colourCount; ++i)
      setColour(picture, int(i), (colours[i] >> 16) & 0xFF, (colours[i] >> 8) & 0xFF, colours[i] & 0xFF);
  }
  // WIC delivers rows top-down; the bitmap stores them bottom-up.
  const std::size_t stride = picture.stride();
  // Uses the bitmap's own stride, so that each line can be copied whole below.
  std::vector<unsigned char> topDown(stride * height);
  if (!png.copyPixels(depth ? win32::WicPng::Pixels::Stored : win32::WicPng::Pixels::Bgr24, stride,
                      topDown.data(), topDown.size()))
    return std::nullopt;
  for (unsigned y = 0; y < height; ++y) {
    unsigned char* row = rowOfImageLine(picture, int(y));
    std::memcpy(row, topDown.data() + stride * y, stride);
    // Bits past the image's width are padding, zero in both decoders.
    const std::size_t used = (std::size_t(bitCount) * width + 7) / 8;
    // Whole padding bytes first, then the unused low bits of the last pixel byte. A 1-bit image 10
    // pixels wide uses 2 bytes with 6 spare bits, so the mask 0xC0 keeps the two leftmost pixels
    // of the second byte.
    std::memset(row + used, 0, stride - used);
    if (const int spare = int(used * 8 - std::size_t(bitCount) * width); spare > 0)
      row[used - 1] &= static_cast<unsigned char>(0xFF << spare);
  }
  return picture;
}

}  // namespace tarn

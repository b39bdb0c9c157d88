#pragma once

// PNG pictures decoded into device-independent bitmaps, as GDI takes them: a 40-byte
// BITMAPINFOHEADER, a colour table (for palette images: 2^depth entries of blue, green,
// red, 0, zero after the PNG palette's end), then the pixel rows bottom-up, each padded to
// a multiple of 4 bytes. Palette images keep their depth; every other image becomes 24-bit
// blue-green-red with any alpha dropped.
//
// One interface, two decoders chosen by the build: libpng natively, the Windows Imaging
// Component on Windows (libpng is not available there). Both yield the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarn {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  int colourCount = 0;               // entries in the colour table
  std::vector<unsigned char> bytes;  // header, colour table, rows

  // Bytes per stored row: whole bytes for the row's bits, padded to a multiple of 4.
  std::size_t stride() const {
    return ((std::size_t(bitCount) * std::size_t(width) + 7) / 8 + 3) & ~std::size_t(3);
  }
  const unsigned char* pixels() const { return bytes.data() + 40 + 4 * std::size_t(colourCount); }
};

// nullopt when the data is not a PNG the decoder can read (truncated, corrupt, or a picture
// too large to hold: more than 64 megabytes of pixels).
std::optional<DecodedPicture> decodePng(const unsigned char* data, std::size_t size);

// The parts both decoders share: an empty bitmap of the given shape, its header filled in.
DecodedPicture makePicture(int width, int height, int bitCount, int colourCount);
// Colour-table entry `index` from red, green, blue.
void setColour(DecodedPicture& picture, int index, unsigned char red, unsigned char green,
               unsigned char blue);
// Rows are stored bottom-up: the start of the stored row for image row `y` (0 = top).
unsigned char* rowOfImageLine(DecodedPicture& picture, int y);
// Largest pixel count either decoder accepts.
inline constexpr std::uint64_t kMaxPictureBytes = 64u << 20;

// FNV-1a, 64 bits: the digest the picture tests compare.
std::uint64_t fnv1a64(const unsigned char* data, std::size_t size);

}  // namespace tarn

/*
 * Builds the in-memory bitmap that a decoder fills: makePicture lays out header, colour table and
 * rows, then setColour and rowOfImageLine address the parts.
 */
#include "mousecfg/core/png_picture.h"

#include <cstring>

namespace tarn {

namespace {
// Stores the low 16 bits, low byte first, whatever the machine's byte order.
void put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
}  // namespace

DecodedPicture makePicture(int width, int height, int bitCount, int colourCount) {
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = bitCount;
  picture.colourCount = colourCount;
  // Needs width and bitCount set already: 3 pixels of 24 bits take 9 bytes, padded to 12.
  const std::size_t imageSize = picture.stride() * std::size_t(height);
  // Header fields not written below stay zero, as do unused colours and row padding, so equal
  // pictures have equal bytes.
  picture.bytes.assign(40 + 4 * std::size_t(colourCount) + imageSize, 0);
  unsigned char* h = picture.bytes.data();
  put32(h + 0, 40);
  put32(h + 4, std::uint32_t(width));
  put32(h + 8, std::uint32_t(height));
  put16(h + 12, 1);
  put16(h + 14, std::uint32_t(bitCount));
  put32(h + 16, 0);  // no compression
  put32(h + 20, std::uint32_t(imageSize));
  return picture;
}

// The index is not checked and must be below colourCount.
void setColour(DecodedPicture& picture, int index, unsigned char red, unsigned char green,
               unsigned char blue) {
  unsigned char* entry = picture.bytes.data() + 40 + 4 * std::size_t(index);
  entry[0] = blue;
  entry[1] = green;
  entry[2] = red;
  entry[3] = 0;
}

// With height 3, image row 0 is stored row 2.
unsigned char* rowOfImageLine(DecodedPicture& picture, int y) {
  return picture.bytes.data() + 40 + 4 * std::size_t(picture.colourCount) +
         picture.stride() * std::size_t(picture.height - 1 - y);
}

std::uint64_t fnv1a64(const unsigned char* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

}  // namespace tarn

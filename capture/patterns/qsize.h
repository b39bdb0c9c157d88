#pragma once

// Size codes (QSize): the one-byte size notation of every pattern unit.
//   0 no size, 1 = 7.5 points, 2 = 10.5 points, 3..31 points,
//   32..255 a raster character cell: width = (code - 32) % 16 + 5, height = (code - 32) / 16 + 5.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using QSize = std::uint8_t;

// A 256-bit set indexed by a byte: the character sets and size sets of the font table,
// stored as 32 bytes (bit k of byte k / 8, least significant first).
struct QByteSet {
  std::array<std::uint8_t, 32> bits{};

  bool has(unsigned v) const { return v < 256 && (bits[v >> 3] >> (v & 7)) & 1; }
  void add(unsigned v) {
    if (v < 256) bits[v >> 3] = std::uint8_t(bits[v >> 3] | (1u << (v & 7)));
  }
  void addRange(unsigned from, unsigned to) {
    for (unsigned v = from; v <= to && v < 256; ++v) add(v);
  }
  bool empty() const {
    for (std::uint8_t b : bits)
      if (b) return false;
    return true;
  }
  int count() const;
  QByteSet& operator&=(const QByteSet& other) {
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] &= other.bits[i];
    return *this;
  }
  QByteSet& operator|=(const QByteSet& other) {
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] |= other.bits[i];
    return *this;
  }
  bool operator==(const QByteSet&) const = default;
};

// One number for a face (a font number at a size code), below 2^24: the key of the caches of
// drawn faces and of the faces met on a picture.
inline std::uint32_t faceKeyOf(std::uint16_t font, QSize size) {
  return std::uint32_t(font) << 8 | size;
}
// The font number and the size code of a face key.
inline std::uint16_t fontOfFaceKey(std::uint32_t key) {
  return std::uint16_t(key >> 8);
}
inline QSize sizeOfFaceKey(std::uint32_t key) {
  return QSize(key & 0xFF);
}

// "7.5", "10.5", "12", "8x12"; empty for code 0.
std::string sizeText(QSize code);
// The text forms of the codes in ascending order joined by ",".
std::string sizeListText(const QByteSet& sizes);

bool isCellSize(QSize code);
int cellWidth(QSize code);
int cellHeight(QSize code);
// The code of a character cell, 0 when width or height lies outside 5..17.
QSize cellCode(int width, int height);
// "8x12" -> its cell code; anything else (other than two decimal fields in 5..17) -> 0.
QSize cellCodeFromText(std::string_view text);

// Win32 MulDiv: a * b / c rounded half away from zero, -1 when c is 0.
int mulDiv(int a, int b, int c);

// The LOGFONT height and width for a size code at the display's vertical resolution.
void logFontSizeOf(QSize code, int logPixelsY, std::int32_t& height, std::int32_t& width);
// The size code of a raster font's pixel height (character height less internal leading).
QSize sizeFromPixelHeight(int pixels, int logPixelsY);

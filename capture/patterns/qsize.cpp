/*
 * Converts size codes to and from text, character cells and font heights. Codes 1 and 2 mean 7.5
 * and 10.5 points, other non-zero codes below 32 whole points, and codes from 32 on a cell's width
 * and height.
 */
#include "capture/patterns/qsize.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>

int QByteSet::count() const {
  int n = 0;
  for (std::uint8_t b : bits) n += std::popcount(b);
  return n;
}

std::string sizeText(QSize code) {
  char buffer[16];
  if (code == 0) return {};
  if (code == 1) return "7.5";
  if (code == 2) return "10.5";
  if (code < 32)
    std::snprintf(buffer, sizeof buffer, "%d", int(code));
  else
    std::snprintf(buffer, sizeof buffer, "%dx%d", cellWidth(code), cellHeight(code));
  return buffer;
}

std::string sizeListText(const QByteSet& sizes) {
  std::string out;
  for (unsigned code = 0; code < 256; ++code) {
    if (!sizes.has(code)) continue;
    if (!out.empty()) out += ',';
    out += sizeText(QSize(code));
  }
  return out;
}

bool isCellSize(QSize code) {
  return code >= 32;
}
int cellWidth(QSize code) {
  return (code - 32) % 16 + 5;
}
int cellHeight(QSize code) {
  return (code - 32) / 16 + 5;
}

// Inverse of cellWidth and cellHeight: 8x13 gives 8 + 208 - 53 = 163, and 163 - 32 = 131 splits
// into 3 + 5 and 8 + 5. Cells outside 5 to 17 give 0.
QSize cellCode(int width, int height) {
  if (width < 5 || width > 17 || height < 5 || height > 17) return 0;
  return QSize(width + 16 * height - 53);
}

QSize cellCodeFromText(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return 0;
  const std::string_view a = text.substr(0, x), b = text.substr(x + 1);
  if (b.find('x') != std::string_view::npos || a.empty() || b.empty()) return 0;
  int w = 0, h = 0;
  auto ra = std::from_chars(a.data(), a.data() + a.size(), w);
  auto rb = std::from_chars(b.data(), b.data() + b.size(), h);
  // Both numbers must use up their whole part, so "8x13a" gives 0.
  if (ra.ec != std::errc() || ra.ptr != a.data() + a.size() || rb.ec != std::errc() ||
      rb.ptr != b.data() + b.size())
    return 0;
  return cellCode(w, h);
}

// Multiplies in 64 bits and rounds halves away from zero.
int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + half) / std::llabs(c)
                                          : -((std::llabs(p) + half) / std::llabs(c));
  return int(q);
}

void logFontSizeOf(QSize code, int logPixelsY, std::int32_t& height, std::int32_t& width) {
  if (isCellSize(code)) {
    height = -cellHeight(code);
    width = cellWidth(code);
    return;
  }
  const int tenths = code == 1 ? 75 : code == 2 ? 105 : 10 * code;
  // Ten points at 96 dpi are 100 * 96 / 720, rounded to 13; the minus sign asks Windows for
  // character height, not cell height.
  height = -mulDiv(tenths, logPixelsY, 720);
  width = 0;
}

QSize sizeFromPixelHeight(int pixels, int logPixelsY) {
  // Half points keep 7.5 and 10.5 distinct: at 96 dpi, 10 pixels give 15, thus code 1.
  const int halfPoints = mulDiv(pixels, 144, logPixelsY);
  if (halfPoints == 15) return 1;
  if (halfPoints == 21) return 2;
  return QSize(halfPoints / 2);
}

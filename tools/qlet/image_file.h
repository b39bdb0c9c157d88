#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"

// Loads a BMP or PNG file (told apart by their first bytes) into `bitmap`, which must be empty.
// A PNG's transparent parts are shown over white. Damaged or unknown files raise
// patterns::Error.
void loadImageFile(const std::string& path, QBitmap& bitmap);

// Decodes a PNG file image into a 3-bytes-per-pixel bitmap: libpng natively, the Windows Imaging
// Component on Windows. Raises patterns::kBadPngFormat when it cannot.
void decodePng(const std::vector<std::uint8_t>& file, QBitmap& bitmap);

// Fills `bitmap` from top-down blue-green-red-alpha pixels of its size, shown over white.
void composeOverWhite(const std::uint8_t* bgra, QBitmap& bitmap);

namespace patterns {
inline constexpr char kBadPngFormat[] = "Bad PNG file format";
inline constexpr char kUnknownImageFormat[] = "File format is not supported";
}  // namespace patterns

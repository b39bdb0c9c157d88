#pragma once

// Smoothed text as FreeType-based toolkits draw it: each character's coverage (the font
// system's smoothed glyph, greyscale or subpixel) placed at its whole-pixel pen position and
// blended into the picture towards the text colour channel by channel, the next glyph's edge
// over the previous one's.
#include <cstdint>
#include <string_view>

#include "capture/patterns/pixel_model.h"

class FontSystem;
class QBitmap;

// Draws `text` in the selected font with the top-left of its first character cell at (x, y)
// into a 3-bytes-per-pixel bitmap; pixels outside the bitmap are clipped. Returns the pen
// position after the text.
int drawSmoothText(FontSystem& fonts, std::string_view text, int x, int y, std::uint32_t colour,
                   QBitmap& picture, Smoothing smoothing = {});

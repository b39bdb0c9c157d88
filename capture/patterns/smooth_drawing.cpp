/*
 * Walks the text byte by byte, blending each glyph's covered pixels into the picture and carrying
 * the pen in `x`.
 */
#include "capture/patterns/smooth_drawing.h"

#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_system.h"

int drawSmoothText(FontSystem& fonts, std::string_view text, int x, int y, std::uint32_t colour,
                   QBitmap& picture, Smoothing smoothing) {
  for (const char c : text) {
    const CoverageGlyph glyph = fonts.coverageGlyph(static_cast<unsigned char>(c), smoothing);
    const std::size_t channels = std::size_t(glyph.channels);
    for (int gy = 0; gy < glyph.height; ++gy)
      for (int gx = 0; gx < glyph.width; ++gx) {
        const int px = x + glyph.left + gx, py = y + glyph.top + gy;
        // Channels of a pixel lie together, row by row: at width 5 with 3 channels, pixel (2, 1)
        // starts at 21.
        const std::uint8_t* coverage =
            glyph.coverage.data() + (std::size_t(gy) * std::size_t(glyph.width) + std::size_t(gx)) * channels;
        // Clipping must come before the picture is read and written below.
        if (glyph.at(gx, gy) == 0 || px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) continue;
        picture.setColour(px, py, blendCoverage(picture.colour(px, py), colour, coverage, glyph.channels));
      }
    // A glyph clipped away still moves the pen.
    x += glyph.advance;
  }
  return x;
}

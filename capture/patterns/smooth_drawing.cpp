/*
 * Blends each character's smoothed glyph into the picture, then moves the pen by its advance even
 * when the glyph was clipped.
 */
#include "capture/patterns/smooth_drawing.h"

#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/smooth_blend.h"

int drawSmoothText(FontSystem& fonts, std::string_view text, int x, int y, std::uint32_t colour,
                   QBitmap& picture) {
  for (const char c : text) {
    const CoverageGlyph glyph = fonts.coverageGlyph(static_cast<unsigned char>(c));
    for (int gy = 0; gy < glyph.height; ++gy)
      for (int gx = 0; gx < glyph.width; ++gx) {
        const int px = x + glyph.left + gx, py = y + glyph.top + gy;
        const int darkness = glyph.at(gx, gy);
        if (darkness == 0 || px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) continue;
        // Blending starts from the pixel as it now stands, so where two glyphs overlap the second
        // adds to the first.
        picture.setColour(px, py, blendTowards(picture.colour(px, py), colour, darkness));
      }
    x += glyph.advance;
  }
  return x;
}

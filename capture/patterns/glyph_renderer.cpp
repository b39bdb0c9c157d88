/*
 * Steps through a character set in code order and keeps the picture and measures of one character
 * at a time. start() selects the font and resets the position, then nextCharacter() tries codes
 * until render() accepts one. The position 256 means that the set is exhausted.
 */
#include "capture/patterns/glyph_renderer.h"

#include <algorithm>

#include "capture/patterns/patterns_error.h"

QGlyphRenderer::QGlyphRenderer(FontSystem& fonts, const QFontRecord& record, std::uint32_t textColour,
                               std::uint32_t backgroundColour)
    : fonts_(fonts),
      record_(record),
      textColour_(textColour),
      backgroundColour_(backgroundColour),
      mask_(kSide, kSide) {
  bitmap_.create(3, kSide, kSide);
}

void QGlyphRenderer::start(QSize size, const QByteSet& chars) {
  QLET_ASSERT(size != 0);
  size_ = size;
  chars_ = chars;
  chosenFace_ = selectFontAt(fonts_, record_.desc, size);
  character_ = -1;
  nextCharacter();
}

void QGlyphRenderer::nextCharacter() {
  for (int c = character_ + 1; c < 256; ++c)
    if (chars_.has(unsigned(c)) && render(c)) {
      character_ = c;
      return;
    }
  character_ = 256;
}

bool QGlyphRenderer::render(int c) {
  const char one[1] = {char(c)};
  const char two[2] = {char(c), char(c)};
  const TextExtent single = fonts_.textExtent(std::string_view(one, 1));
  const TextExtent twice = fonts_.textExtent(std::string_view(two, 2));
  // The difference cancels whatever an extent adds once per string: widths of 9 and 16 give an
  // advance of 7.
  const int advance = twice.cx - single.cx;
  if (advance == 0 || advance > 60 || single.cy > 64) return false;
  advance_ = advance;
  textHeight_ = single.cy;
  // The mask is reused, so ink of the previous character would otherwise stay in the picture.
  std::fill(mask_.ink.begin(), mask_.ink.end(), 0);
  fonts_.drawText(std::string_view(one, 1), kReferenceX, kReferenceY, mask_);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) bitmap_.setColour(x, y, mask_.at(x, y) ? textColour_ : backgroundColour_);
  return true;
}

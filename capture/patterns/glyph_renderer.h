#pragma once

// QGlyphRenderer: renders the characters of one font record, one at a time, into a
// 64 x 64 picture with the character cell's top-left at the reference point (2, 0).
// The database build renders every character of a record's character set at each of its
// sizes; recognition re-renders single characters to verify candidates.
//
// The renderer borrows the font system, which must outlive it; it selects fonts there, so
// nothing else may use the font system between start() and the last nextCharacter().
#include <cstdint>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_table.h"

class QGlyphRenderer {
 public:
  static constexpr int kSide = 64;
  static constexpr int kReferenceX = 2;
  static constexpr int kReferenceY = 0;

  QGlyphRenderer(FontSystem& fonts, const QFontRecord& record, std::uint32_t textColour = 0x000000,
                 std::uint32_t backgroundColour = 0xFFFFFF);

  // Selects the font at `size` (not 0) and renders the first character of `chars` that
  // can be rendered. Throws FontSystemError when the font cannot be selected.
  void start(QSize size, const QByteSet& chars);
  bool hasGlyph() const { return character_ < 256; }
  // Renders the next character of the set; characters whose advance is 0 or above 60
  // pixels or whose height is above 64 are skipped.
  void nextCharacter();

  int character() const { return character_; }
  QSize size() const { return size_; }
  const QBitmap& bitmap() const { return bitmap_; }
  int advance() const { return advance_; }
  int textHeight() const { return textHeight_; }
  // The face the font system chose at start() (equal to the record's when it is installed).
  const std::string& chosenFace() const { return chosenFace_; }

 private:
  bool render(int c);

  FontSystem& fonts_;
  QFontRecord record_;
  std::uint32_t textColour_;
  std::uint32_t backgroundColour_;
  QSize size_ = 0;
  QByteSet chars_;
  int character_ = 256;
  int advance_ = 0;
  int textHeight_ = 0;
  std::string chosenFace_;
  InkMask mask_;
  QBitmap bitmap_;
};

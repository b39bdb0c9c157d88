#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The output records of a recognition: one 22-byte QOutChar per character, blank, line start
// or line end, in reading order. A text row is one line start, its leading blanks, characters
// with blanks between them, and one line end; rows follow each other from top to bottom.
//
// The record layout is a stored and exchanged format (selections keep arrays of it and append
// them to each other), so the fields are packed exactly as listed and records are created
// zeroed.

inline constexpr std::uint8_t kOutLineStart = 10;
inline constexpr std::uint8_t kOutLineEnd = 13;
inline constexpr std::uint8_t kOutBlank = 32;

// flags of a character record (bits 0 and 2) and of a blank one whole space wide. A partial
// blank (narrower than a space, kept for the layout) has flags 0.
inline constexpr std::uint8_t kOutCharFlags = 5;
inline constexpr std::uint8_t kOutFullBlankFlags = 1;

#pragma pack(push, 1)
struct QOutChar {
  // character: reference column and row (top of the character cell);
  // line start: left margin of the text after indentation, top of the row;
  // line end: left edge and top of the row; blank: 0.
  std::int32_t x = 0;
  std::int32_t y = 0;
  // character: advance and cell height; blank: its width (height 0);
  // line start and line end: the row's width and height.
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  // 33..255 a character, kOutBlank, kOutLineStart or kOutLineEnd.
  std::uint8_t code = 0;
  std::uint8_t sizeCode = 0;     // QSize of a character, else 0
  std::uint16_t fontNumber = 0;  // font table number of a character, else 0
  std::uint32_t colour = 0;      // 0x00RRGGBB of a character, else 0
  // line start and line end: line breaks before the row, 0 for the first row, else
  // 1 + the number of empty lines above it. 0 for characters and blanks.
  std::uint8_t breaks = 0;
  std::uint8_t flags = 0;

  bool isCharacter() const { return code > kOutBlank; }
  bool isBlank() const { return code == kOutBlank; }
  bool isLineStart() const { return code == kOutLineStart; }
  bool isLineEnd() const { return code == kOutLineEnd; }
};
#pragma pack(pop)
static_assert(sizeof(QOutChar) == 22);

// Rectangle [left, right) x [top, bottom) in the coordinates of the records.
struct QOutRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const QOutRect&) const = default;
};

// Result queries. A range is a run of records [begin, end); positions are indices into it, and
// range.size() stands for its end. Broken preconditions are assertions (QLET_ASSERT: the
// internal error kAssertionFailed).

// {0, 0, 0, 0} for an empty range. Otherwise the range holds at least three records, its second
// and its second-to-last are characters, and the result runs from the second's reference point
// to the second-to-last's lower right corner (the frame of a cut made by extract).
QOutRect bounds(std::span<const QOutChar> range);

// The first character that lies on a row below the point (its y is greater than the point's)
// or on the point's row (y < top + height) with its right edge to the right of the point;
// range.size() when there is none.
std::size_t charAt(std::span<const QOutChar> range, std::int32_t x, std::int32_t y);

// The position just after the last character before pos (or 0): pos with the blanks, line
// starts and line ends in front of it stepped over.
std::size_t trimBack(std::span<const QOutChar> range, std::size_t pos);

// The line start of the row of the character at pos; nothing when pos is at either end of the
// range. pos must be a character with a line start before it.
std::optional<std::size_t> lineStartOf(std::span<const QOutChar> range, std::size_t pos);

// A new array holding the records from first up to last with the trailing blanks and line
// marks cut off, framed by a copy of the line start of first's row and a line end whose fields
// are all 0 but its code. Empty when first == last or first is the range end. Requires
// first <= last <= range.size(), first a character, and a character in [first, last).
std::vector<QOutChar> extract(std::span<const QOutChar> range, std::size_t first, std::size_t last);

#pragma once

// The frames of controls that read as characters. A dialog draws its controls in flat colours
// beside their text, and some of their pieces stand alone in a line image exactly like a glyph:
// - the drop-down button of a combo box and the arrow buttons of a scroll bar are rounded
//   rectangles whose corners are drawn in shades: their two sides are lines of their own,
//   one pixel wide and about as tall as a glyph, that read as "| |" (or a lone "J");
// - the focus rectangle around a control's text is dotted, every second pixel of its rows and
//   columns: each dot reads as a period, a corner as a comma.
// No glyph of a text face is either: a bar of text has no line of its own colour a row or three
// past each end that starts just beside it and runs one way only (a cell's border runs over it,
// an underline lies below it alone), and periods of a dotted leader stand three pixels apart or
// more in every face at dialog sizes. Such ink is dropped by the arbiter (arbiter.h) as no
// character.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/recognition/arline.h"

class QBitmap;

// Whether the ink of columns [x0, x1) of the runs (drawn in `ink`) is nothing but sides of
// frames: every ink column one run of at least six pixels, and each such bar with a line of
// `ink` at least five pixels long in a row one to three rows above its top and in one of the
// three rows below its bottom, both beginning one to four columns from the bar on the same side
// and running away from it, with no ink of that colour over the bar nor in the column beside it
// on its other side in either row (a combo box's own border may stand two columns past it).
bool isFrameSides(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                  std::uint32_t ink);

// Whether the ink of columns [x0, x1) of the runs is nothing but dots of dotted lines: single
// pixels each in a row of at least eight single pixels of `ink` two columns apart, or in a
// column of at least five two rows apart, with the ink colour nowhere between them. A row of
// them is longer than any glyph, no face's periods stand so close, and a column of them is the
// side of a focus rectangle (its corner, a dot of its side beside the first dot of its bottom,
// reads as a comma).
bool isDotsOfDottedLines(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                         std::uint32_t ink);

// The dotted sides of a focus rectangle that touch the text inside it (WordPad's options: the
// left side touches the W of "Wrap"): columns of a line image whose ink is four or more single
// pixels two rows apart and nothing else. No glyph of a text face at dialog sizes has a column
// like that, and the glyph they touch reads only without them. Columns in order.
std::vector<std::int32_t> dottedColumns(const QArline& line);

// The line image without the ink of the columns.
QArline withoutColumns(const QArline& line, const std::vector<std::int32_t>& columns);

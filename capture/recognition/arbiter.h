#pragma once

// The arbiter of the recognition: of the units the readers propose, it prints those that
// evidence backs (evidence.h) and that own their pixels, and groups the lines that keep units
// into text rows whichever reader read them.
#include <vector>

#include "capture/recognition/line_readers.h"

class PixelOwnership;
class QBitmap;

// Arbiter, monochrome side: weighs each word's ring (evidence.h), drops the words that a
// smoothed glyph shares pixels with, the words that are pieces of a control's frame
// (control_frames.h), and the words that lack evidence of their own and that no word standing on
// its own corroborates.
void weighEvidence(const QBitmap& bitmap, const std::vector<QArline>& lines,
                   std::vector<MonochromeLine>& searched, const PixelOwnership& owned);

// The units of each text row, rows top to bottom: the monochrome lines that kept units (lines
// of nothing but marks dropped as noise unless they belong to a line of text) and the smoothed
// lines, each line's glyph views moved past those of the lines before it so that views of
// different line images never overlap. Lines whose cells share at least half the height of the
// lower of the two (the line and the row so far) form one row.
std::vector<std::vector<PlacedUnit>> arbitrateRows(std::vector<MonochromeLine>& searched,
                                                   std::vector<SmoothLine>& smoothLines,
                                                   const std::vector<QArline>& lines,
                                                   const RecognitionSettings& settings);

#pragma once

#include <cstdint>
#include <functional>

#include "capture/patterns/arle.h"
#include "capture/patterns/bitmap.h"

// Which pixels take part in zones: those whose colour (0x00RRGGBB) AND mask equals value.
struct CutFilter {
  std::uint32_t mask = 0;
  std::uint32_t value = 0;
};
inline constexpr CutFilter kAllPixels{0, 0};
inline constexpr CutFilter kExactlyBlack{0xFFFFFFFF, 0x000000};

// Cuts a 3-bytes-per-pixel bitmap into zones: 8-connected sets of pixels of the same colour,
// where two colours are the same when the upper four bits of every channel agree. Each zone
// leaves as one arle together with the exact colour of one of its pixels (the top pixel of the
// cut whose end completed it), the moment the scan has passed its last pixel.
//
// Zones arrive in the order in which they are completed: by row of completion, then by column
// within the row; zones still open at the bottom come last, left to right. The zone set keeps
// that order, so it is part of the contract.
//
// The callback's arle borrows the scanner's bytes, which the next zone overwrites; a callback
// that keeps a zone copies the arle (clone()).
//
// Each scan allocates its slots and cut pool and releases them before it returns; nothing is
// allocated per pixel.
class CutProcessor {
 public:
  using Callback = std::function<void(QArle& arle, std::uint32_t colour)>;

  static void scan(const QBitmap& bitmap, CutFilter filter, const Callback& callback);
};

// The arle of all exactly black pixels of a rendered glyph, whatever zones they form: the
// image under which the database files the glyph and against which recognition verifies it.
QArle cutGlyph(const QBitmap& glyph);

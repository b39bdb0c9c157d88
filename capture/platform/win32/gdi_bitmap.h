#pragma once

#include <windows.h>

#include "capture/patterns/bitmap.h"

// Copies a GDI bitmap (a screen grab, a rendered glyph) into the empty `bitmap` as 3 bytes per
// pixel; GetDIBits writes straight into the bitmap's pixel rows. `dc` is a device context
// compatible with the bitmap, which must not be selected into it. A failing GDI call raises
// patterns::kGdiBitmapFailed with the system's reason; the bitmap is then left empty.
void fromGdiBitmap(QBitmap& bitmap, HBITMAP handle, HDC dc);

namespace patterns {
inline constexpr char kGdiBitmapFailed[] = "Cannot copy the bitmap";
}

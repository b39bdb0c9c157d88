#pragma once

// The still picture of the whole virtual screen (every monitor) taken when a selection starts.
// The coat window shows it while the user selects, the highlight is drawn over it, and grabs
// are cut from it: exact whether or not the desktop composes windows, since the pixels are
// those the screen showed at that moment. Coordinates are physical screen pixels.
#include <windows.h>

#include "capture/app/selection_rules.h"
#include "capture/patterns/bitmap.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {

// The virtual screen's rectangle.
ScreenRect VirtualScreen();

class ScreenSnapshot {
 public:
  // Copies the virtual screen now. A device context or bitmap that cannot be had is an
  // internal error.
  ScreenSnapshot();
  ~ScreenSnapshot();
  ScreenSnapshot(const ScreenSnapshot&) = delete;
  ScreenSnapshot& operator=(const ScreenSnapshot&) = delete;

  const ScreenRect& area() const { return area_; }
  // Paints the part `screen` of the picture into `dc`, whose origin is the screen point
  // `dcOrigin`.
  void paint(HDC dc, POINT dcOrigin, const ScreenRect& screen) const;
  // The same with every pixel's colour inverted.
  void paintInverted(HDC dc, POINT dcOrigin, const ScreenRect& screen) const;
  // The part `screen` of the picture (clipped to the screen) as a 3-bytes-per-pixel bitmap;
  // empty when a side of what is left is below 5 pixels.
  QBitmap grab(const ScreenRect& screen) const;

 private:
  ScreenRect area_;
  win32::UniqueMemoryDc dc_;
  win32::UniqueBitmap picture_;
  HGDIOBJ previous_ = nullptr;  // the memory context's own bitmap, put back at the end
};

// The live screen's pixels of `screen` now (the scrolling copy's pages); empty as grab.
QBitmap CopyLiveScreen(const ScreenRect& screen);

}  // namespace qlet::app

#pragma once

// "Options|Capture Popup": the window at the top of the desktop when a selection starts
// (typically an open popup menu, which closes as soon as the coat window is activated) is
// stood in for by a window of class "PopupSubst" that shows its picture, at its place, until
// the selection ends.
#include <windows.h>

#include "capture/app/screen_snapshot.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {

class PopupSubstitute {
 public:
  // Remembers the rectangle of the desktop's top visible window (nothing when there is none).
  PopupSubstitute();
  // Shows the stand-in, painted from `picture` (which must outlive it); once only.
  void show(const ScreenSnapshot& picture);
  bool shown() const { return bool(window_); }

 private:
  ScreenRect area_;
  win32::UniqueWindow window_;
};

}  // namespace qlet::app

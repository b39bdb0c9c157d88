/*
 * Copies screen pixels through GDI, either from a still picture or from the live screen. The
 * snapshot's constructor fills a bitmap that stays selected in its memory context, and painting
 * and grabbing read from that context afterwards. Requests are in screen coordinates: they are
 * clipped first, then moved by the picture's corner.
 */
#include "capture/app/screen_snapshot.h"

#include "capture/general/app_error.h"
#include "capture/platform/win32/gdi_bitmap.h"

namespace qlet::app {
namespace {

constexpr int kSmallestGrab = 5;

// Copies `screen` (inside `source`'s picture, whose origin is the screen point `origin`) into
// a new bitmap.
QBitmap copyFrom(HDC source, POINT origin, const ScreenRect& screen) {
  QBitmap bitmap;
  // Returning here also keeps empty intersections away from CreateCompatibleBitmap. A 4 x 100 area
  // gives an empty bitmap, a 5 x 5 one is copied.
  if (screen.width() < kSmallestGrab || screen.height() < kSmallestGrab) return bitmap;
  win32::UniqueBitmap part(CreateCompatibleBitmap(source, screen.width(), screen.height()));
  win32::UniqueMemoryDc dc(CreateCompatibleDC(source));
  QLET_ASSERT(part && dc);
  {
    // The inner scope deselects the part before its pixels are read, because GDI calls such as
    // GetDIBits require a bitmap that is selected in no context.
    win32::SelectedObject selected(dc.get(), part.get());
    QLET_ASSERT(BitBlt(dc.get(), 0, 0, screen.width(), screen.height(), source, screen.left - origin.x,
                       screen.top - origin.y, SRCCOPY | CAPTUREBLT) != FALSE);
  }
  fromGdiBitmap(bitmap, part.get(), dc.get());
  return bitmap;
}

}  // namespace

ScreenRect VirtualScreen() {
  // The corner is negative when a monitor lies left of or above the primary one.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

ScreenSnapshot::ScreenSnapshot() : area_(VirtualScreen()) {
  win32::WindowDc screen(nullptr);
  QLET_ASSERT(bool(screen));
  dc_.reset(CreateCompatibleDC(screen.get()));
  // Made compatible with the screen, since a new memory context holds a monochrome bitmap and
  // would give a monochrome picture.
  picture_.reset(CreateCompatibleBitmap(screen.get(), area_.width(), area_.height()));
  QLET_ASSERT(dc_ && picture_);
  previous_ = SelectObject(dc_.get(), picture_.get());
  QLET_ASSERT(BitBlt(dc_.get(), 0, 0, area_.width(), area_.height(), screen.get(), area_.left, area_.top,
                     SRCCOPY | CAPTUREBLT) != FALSE);
}

ScreenSnapshot::~ScreenSnapshot() {
  // Runs before the members are destroyed: GDI doesn't delete a bitmap that is still selected.
  if (previous_) SelectObject(dc_.get(), previous_);
}

namespace {

// With the area's left at -1920, a part starting at -1900 is read from picture column 20.
void paintPart(HDC dc, POINT dcOrigin, const ScreenRect& part, HDC picture, const ScreenRect& area, DWORD rop) {
  if (part.empty()) return;
  BitBlt(dc, part.left - dcOrigin.x, part.top - dcOrigin.y, part.width(), part.height(), picture,
         part.left - area.left, part.top - area.top, rop);
}

}  // namespace

void ScreenSnapshot::paint(HDC dc, POINT dcOrigin, const ScreenRect& screen) const {
  paintPart(dc, dcOrigin, Intersection(screen, area_), dc_.get(), area_, SRCCOPY);
}

void ScreenSnapshot::paintInverted(HDC dc, POINT dcOrigin, const ScreenRect& screen) const {
  paintPart(dc, dcOrigin, Intersection(screen, area_), dc_.get(), area_, NOTSRCCOPY);
}

QBitmap ScreenSnapshot::grab(const ScreenRect& screen) const {
  return copyFrom(dc_.get(), POINT{area_.left, area_.top}, Intersection(screen, area_));
}

QBitmap CopyLiveScreen(const ScreenRect& screen) {
  win32::WindowDc dc(nullptr);
  QLET_ASSERT(bool(dc));
  return copyFrom(dc.get(), POINT{0, 0}, Intersection(screen, VirtualScreen()));
}

}  // namespace qlet::app

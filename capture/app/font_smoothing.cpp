/*
 * The constructor reads the smoothing kind and contrast, arms a guard holding a copy, and then
 * switches smoothing off; the destructor drops the guard and restores. When smoothing was off
 * already, neither changes a setting.
 */
#include "capture/app/font_smoothing.h"

#include <windows.h>

namespace qlet::app {
namespace {

constexpr UINT kUpdate = SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE;

void repaintEverything() {
  InvalidateRect(nullptr, nullptr, TRUE);
}

void restore(const SmoothingOff::Saved& saved) {
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, kUpdate);
  // The value itself travels in the pointer argument; no address is passed.
  SystemParametersInfoA(SPI_SETFONTSMOOTHINGTYPE, 0, reinterpret_cast<void*>(UINT_PTR(saved.type)), kUpdate);
  SystemParametersInfoA(SPI_SETFONTSMOOTHINGCONTRAST, 0, reinterpret_cast<void*>(UINT_PTR(saved.contrast)), kUpdate);
  repaintEverything();
}

}  // namespace

SmoothingOff::SmoothingOff() {
  BOOL on = FALSE;
  if (!SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0) || !on) return;
  UINT type = 0, contrast = 0;
  SystemParametersInfoA(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0);
  SystemParametersInfoA(SPI_GETFONTSMOOTHINGCONTRAST, 0, &contrast, 0);
  saved_ = {type, contrast};
  const Saved saved = saved_;
  // Armed before the switch, so smoothing is not off while nothing would restore it.
  guard_ = std::make_unique<EndGuard>([saved] { restore(saved); });
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, kUpdate);
  switched_ = true;
  repaintEverything();
}

SmoothingOff::~SmoothingOff() {
  if (!switched_) return;
  guard_.reset();
  restore(saved_);
}

}  // namespace qlet::app

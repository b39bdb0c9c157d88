#include "capture/app/font_smoothing.h"

#include <windows.h>

namespace qlet::app {
namespace {

constexpr UINT kUpdate = SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE;

void repaintEverything() {
  InvalidateRect(nullptr, nullptr, TRUE);
}

}  // namespace

FontSmoothing SystemSmoothing::current() {
  BOOL on = FALSE;
  if (!SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0)) return {};
  UINT type = 0, contrast = 0;
  SystemParametersInfoA(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0);
  SystemParametersInfoA(SPI_GETFONTSMOOTHINGCONTRAST, 0, &contrast, 0);
  return {on != FALSE, type, contrast};
}

void SystemSmoothing::apply(const FontSmoothing& smoothing) {
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, smoothing.on, nullptr, kUpdate);
  if (smoothing.on && smoothing.type)
    SystemParametersInfoA(SPI_SETFONTSMOOTHINGTYPE, 0, reinterpret_cast<void*>(UINT_PTR(smoothing.type)), kUpdate);
  if (smoothing.on && smoothing.contrast)
    SystemParametersInfoA(SPI_SETFONTSMOOTHINGCONTRAST, 0, reinterpret_cast<void*>(UINT_PTR(smoothing.contrast)),
                          kUpdate);
  repaintEverything();
}

void RestoreSmoothingLeftOff() {
  SystemSmoothing system;
  RestoreFromJournal(system);
}

SmoothingOff::SmoothingOff() {
  // The guard stands before anything is switched, so no moment is left unguarded.
  guard_ = std::make_unique<EndGuard>([this] {
    if (switch_) switch_->restore();
  });
  switch_.emplace(system_);
}

SmoothingOff::~SmoothingOff() {
  guard_.reset();
  switch_.reset();
}

}  // namespace qlet::app

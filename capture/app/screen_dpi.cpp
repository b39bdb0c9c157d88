#include "capture/app/screen_dpi.h"

#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

// shellscalingapi.h's MDT_EFFECTIVE_DPI: the DPI that scaling programs use, which a
// per-monitor-aware program sees text drawn at.
constexpr int kEffectiveDpi = 0;
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 96;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int MonitorDpiAt(POINT point) {
  // Loaded by name: MinGW's import libraries may lack shcore, and older systems lack the DLL.
  const win32::UniqueModule shcore(LoadLibraryA("shcore.dll"));
  const auto getDpiForMonitor = shcore ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(
                                             GetProcAddress(shcore.get(), "GetDpiForMonitor")))
                                       : nullptr;
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
  UINT dpiX = 0, dpiY = 0;
  if (getDpiForMonitor && monitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiY > 0)
    return int(dpiY);
  return SystemDpi();
}

}  // namespace qlet::app

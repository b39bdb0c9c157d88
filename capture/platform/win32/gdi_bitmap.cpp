/*
 * Reads a GDI bitmap's pixels through GetDIBits into a local QBitmap and moves it to the caller's
 * empty one only after each call succeeded, so a thrown patterns::Error leaves that one untouched.
 */
#include "capture/platform/win32/gdi_bitmap.h"

#include <string>

#include "capture/patterns/patterns_error.h"

namespace {

[[noreturn]] void fail(const char* call) {
  // Taken first, because the calls below can overwrite the thread's last error.
  const DWORD code = GetLastError();
  // Stays empty if the system has no text for the code.
  char reason[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                 sizeof reason, nullptr);
  throw patterns::Error(patterns::kGdiBitmapFailed, std::string(patterns::kGdiBitmapFailed) + ": " + call +
                                                        " failed (" + std::to_string(code) + ") " + reason);
}

}  // namespace

void fromGdiBitmap(QBitmap& bitmap, HBITMAP handle, HDC dc) {
  QLET_ASSERT(handle && dc && bitmap.isEmpty());
  BITMAP info{};
  if (GetObjectA(handle, sizeof info, &info) != int(sizeof info)) fail("GetObject");
  if (info.bmWidth <= 0 || info.bmHeight <= 0) fail("GetObject");
  QBitmap out;
  out.create(3, int(info.bmWidth), int(info.bmHeight));
  const int previous = SetMapMode(dc, MM_ISOTROPIC);
  if (previous == 0) fail("SetMapMode");
  const int lines = GetDIBits(dc, handle, 0, UINT(info.bmHeight), out.pixelRows(),
                              reinterpret_cast<BITMAPINFO*>(out.infoHeader()), DIB_RGB_COLORS);
  // Put back before either result is checked, so a failed read does not leave the caller's dc in
  // MM_ISOTROPIC.
  const bool restored = SetMapMode(dc, previous) != 0;
  if (lines == 0) fail("GetDIBits");
  if (!restored) fail("SetMapMode");
  bitmap.moveFrom(out);
}

/*
 * Puts texts, a locale and bitmaps on the Windows clipboard and reads texts back. A
 * ClipboardWriter holds the clipboard open for its lifetime, and its put methods do nothing unless
 * opening succeeded. Texts and the locale go through putMemory, while a bitmap cut by
 * CutToDeviceBitmap is handed over as a handle.
 */
#include "capture/app/clipboard.h"

#include <cstring>
#include <vector>

#include "capture/app/settings_keys.h"
#include "capture/general/settings.h"

namespace qlet::app {

UINT RtfClipboardFormat() {
  static const UINT format = RegisterClipboardFormatA("Rich Text Format");
  return format;
}

UINT HtmlClipboardFormat() {
  static const UINT format = RegisterClipboardFormatA("HTML Format");
  return format;
}

// The stored number may outlive its window, and Windows can reuse a handle for another program's
// window, so both the window and its process are checked.
HWND ClipboardOwner() {
  HWND window = static_cast<HWND>(LongToHandle(ReadInt(std::string("?") + kMainWindowHandle, 0)));
  DWORD process = 0;
  if (!window || !IsWindow(window) || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
    return nullptr;
  return window;
}

namespace {

// Another program (a clipboard viewer, a manager that saves every copy) holds the clipboard for
// a moment after each change: a copy tries again for a while before it gives up.
constexpr int kOpenTries = 25;
constexpr DWORD kOpenPause = 20;  // milliseconds

}  // namespace

ClipboardWriter::ClipboardWriter(HWND owner) {
  // No pause comes before the first try, so 25 tries wait 24 times 20 ms, 480 ms in all.
  for (int attempt = 0; attempt < kOpenTries && !opened_; ++attempt) {
    if (attempt > 0) Sleep(kOpenPause);
    opened_ = OpenClipboard(owner) != 0;
  }
  if (opened_) EmptyClipboard();
}

ClipboardWriter::~ClipboardWriter() {
  if (opened_) CloseClipboard();
}

namespace {

// Windows wants movable memory here. On each early return the unique handle frees the block.
void putMemory(UINT format, const void* bytes, std::size_t size) {
  win32::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!memory) return;
  void* target = GlobalLock(memory.get());
  if (!target) return;
  std::memcpy(target, bytes, size);
  GlobalUnlock(memory.get());
  // Ownership passes only when the call succeeds; releasing earlier would leak a refused block,
  // and not releasing would free memory the clipboard uses.
  if (SetClipboardData(format, memory.get())) memory.release();  // the clipboard owns it now
}

}  // namespace

void ClipboardWriter::putText(UINT format, std::string_view text) {
  if (!opened_ || text.empty()) return;
  // A string_view need not end in a zero, so the text is copied first; "abc" goes out as 4 bytes.
  std::string terminated(text);
  putMemory(format, terminated.c_str(), terminated.size() + 1);
}

void ClipboardWriter::putUnicodeText(std::string_view ansiText) {
  if (!opened_ || ansiText.empty()) return;
  // The first call only measures. Because the length is passed explicitly, the conversion writes
  // no terminator; the extra element of the vector supplies it.
  const int length = MultiByteToWideChar(CP_ACP, 0, ansiText.data(), int(ansiText.size()), nullptr, 0);
  if (length <= 0) return;
  std::vector<wchar_t> wide(std::size_t(length) + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansiText.data(), int(ansiText.size()), wide.data(), length);
  putMemory(CF_UNICODETEXT, wide.data(), wide.size() * sizeof(wchar_t));
}

void ClipboardWriter::putLocale(LCID locale) {
  if (opened_) putMemory(CF_LOCALE, &locale, sizeof locale);
}

void ClipboardWriter::putBitmap(win32::UniqueBitmap bitmap) {
  if (opened_ && bitmap && SetClipboardData(CF_BITMAP, bitmap.get())) bitmap.release();
}

std::optional<std::string> ReadClipboardText(UINT format) {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(format)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      // The block can be larger than the text, or lack a zero, so its size bounds the search.
      const std::size_t size = GlobalSize(data);
      text = std::string(bytes, strnlen(bytes, size));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

win32::UniqueBitmap CutToDeviceBitmap(const QBitmap* picture, const ScreenRect& rect) {
  if (!picture || picture->isEmpty() || picture->width() <= 4 || picture->height() <= 4) return {};
  // The clipped part keeps picture coordinates, so every row and column read below lies inside the
  // picture.
  const ScreenRect part = Intersection(rect, {0, 0, picture->width(), picture->height()});
  if (part.empty()) return {};
  const int width = part.width(), height = part.height();
  // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  std::vector<std::uint8_t> pixels(stride * std::size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + stride * std::size_t(y), picture->row(part.top + y) + 3 * part.left,
                std::size_t(width) * 3);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top-down, as the picture keeps them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  win32::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
  // Zero means no rows were set, and the caller then gets an empty handle instead of a bitmap with
  // undefined contents.
  if (bitmap && SetDIBits(screen, bitmap.get(), 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) == 0)
    bitmap.reset();
  ReleaseDC(nullptr, screen);
  return bitmap;
}

}  // namespace qlet::app

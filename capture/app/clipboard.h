#pragma once

// The Windows clipboard as Copy uses it: texts in movable global memory with their
// terminating zero, the locale, and device bitmaps cut from the grabbed picture.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "capture/app/selection_rules.h"
#include "capture/patterns/bitmap.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {

// The registered formats "Rich Text Format" and "HTML Format".
UINT RtfClipboardFormat();
UINT HtmlClipboardFormat();

// The main window, when the handle in "Run|MainWindow" is a window of this process: the owner
// of everything the program puts on the clipboard. Null otherwise.
HWND ClipboardOwner();

// The clipboard opened for writing, closed when the object goes. Placing data that the
// clipboard refuses is not reported: the data is freed and the copy goes on.
class ClipboardWriter {
 public:
  // Opens the clipboard for `owner` (may be null) and empties it. While another program holds
  // it, tries again for half a second; opened() is false when it still holds it, and then
  // nothing is changed.
  explicit ClipboardWriter(HWND owner);
  ~ClipboardWriter();
  ClipboardWriter(const ClipboardWriter&) = delete;
  ClipboardWriter& operator=(const ClipboardWriter&) = delete;
  bool opened() const { return opened_; }

  // The text with its terminating zero; an empty text sets nothing.
  void putText(UINT format, std::string_view text);
  // CF_UNICODETEXT of a text in the ANSI code page; an empty text sets nothing.
  void putUnicodeText(std::string_view ansiText);
  void putLocale(LCID locale);
  // The clipboard takes the bitmap over.
  void putBitmap(win32::UniqueBitmap bitmap);

 private:
  bool opened_ = false;
};

// The text of `format` up to its terminating zero (or the end of its memory); nothing when the
// clipboard cannot be opened or holds no such data.
std::optional<std::string> ReadClipboardText(UINT format);

// The part `rect` of the picture (picture coordinates) as a device bitmap of the screen's
// colour format; empty when the picture is missing, a side of it is 4 pixels or less, or
// the part of `rect` inside it is empty.
win32::UniqueBitmap CutToDeviceBitmap(const QBitmap* picture, const ScreenRect& rect);

}  // namespace qlet::app

#include "capture/app/capture_popup.h"

#include <windows.h>

#include <cstring>

#include "capture/dialogs/popup_menu.h"
#include "capture/recognition/out_text.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {

bool CopyTextToClipboard(const std::string& text) {
  win32::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, text.size() + 1));
  if (!memory) return false;
  void* bytes = GlobalLock(memory.get());
  if (!bytes) return false;
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(memory.get());
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const bool placed = SetClipboardData(CF_TEXT, memory.get()) != nullptr;
  if (placed) memory.release();  // the clipboard owns it now
  CloseClipboard();
  return placed;
}

bool ShowCapturePopup(std::span<const QOutChar> records, int x, int y) {
  dialogs::PopupMenu menu = dialogs::MenuFromDescription("__&Copy text_|_Cancel_", {kPopupCopyText, kPopupCancel});
  if (menu.Track(x, y, TPM_RIGHTBUTTON) == kPopupCopyText) CopyTextToClipboard(RecordsToText(records, "\r\n"));
  return false;
}

}  // namespace qlet::app

#pragma once

// Menus made from menu descriptions (menu_description.h).
//
//   PopupMenu menu = MenuFromDescription("__&Copy__&Save_|__E&xit_", {1, 2, 3});
//   menu.Grey(2, true);
//   switch (menu.Track(x, y, TPM_RIGHTBUTTON)) { case 0: /* dismissed */ ... }
//
// The object owns the menu and destroys it with all its submenus. A description that
// starts with ">" is a menu bar: it is attached to the current owner window, which owns it
// from then on.
#include <windows.h>

#include <initializer_list>
#include <span>
#include <string_view>

#include "common/win32/unique_handle.h"

namespace qlet::dialogs {

class PopupMenu {
 public:
  PopupMenu() = default;
  explicit PopupMenu(HMENU menu) : menu_(menu) {}

  HMENU handle() const { return menu_ ? menu_.get() : shown_; }
  explicit operator bool() const { return handle() != nullptr; }
  // The menu belongs to a window now (a menu bar): it stays usable but is not destroyed.
  void giveToWindow() { shown_ = menu_.release(); }

  // Items by their code.
  void Enable(int code, bool on);  // on: enabled, off: disabled (not greyed)
  void Grey(int code, bool on);    // on: greyed and disabled, off: enabled
  void CheckMark(int code, bool on);

  // Commands of a tracked menu go to this window; none: a hidden owner of its own.
  void SetOwner(HWND owner) { owner_ = owner; }

  // Shows the menu at the screen point (x, y) with TrackPopupMenu's `flags` and returns
  // the code chosen, 0 when the menu was dismissed. Without an owner window the menu is
  // tracked for a hidden window of kind "Faked" brought to the foreground (so that a click
  // elsewhere closes it); the emulation event "POPUP" may answer instead, and the answer is
  // recorded for the emulation log. With an owner: TrackPopupMenu's result for it.
  int Track(int x, int y, UINT flags);

 private:
  win32::UniqueMenu menu_;
  HMENU shown_ = nullptr;
  HWND owner_ = nullptr;
};

// Builds the menu of `text` with `codes` (malformed descriptions are internal errors).
PopupMenu MenuFromDescription(std::string_view text, std::span<const int> codes);
inline PopupMenu MenuFromDescription(std::string_view text, std::initializer_list<int> codes) {
  return MenuFromDescription(text, std::span<const int>(codes.begin(), codes.size()));
}

}  // namespace qlet::dialogs

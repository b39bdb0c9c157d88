/*
 * Builds Win32 menus from parsed descriptions and tracks them. The whole text is parsed before the
 * first menu handle is created, then fill walks the tree recursively. Without an owner, Track
 * makes a temporary window and turns the WM_COMMAND it receives into the return value.
 */
#include "capture/dialogs/popup_menu.h"

#include "capture/dialogs/menu_description.h"
#include "capture/dialogs/window.h"
#include "capture/general/ui_emulation.h"

namespace qlet::dialogs {
namespace {

// Posted to the hidden owner after TrackPopupMenu returned: a WM_COMMAND of a chosen
// item is already in the queue before it.
constexpr UINT kMenuClosed = WM_USER + 97;

void fill(HMENU menu, const std::vector<MenuNode>& nodes) {
  for (const MenuNode& node : nodes) {
    switch (node.kind) {
      case MenuNode::Kind::Item:
        AppendMenuA(menu, MF_STRING, UINT_PTR(node.code), node.text.c_str());
        break;
      case MenuNode::Kind::Separator:
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case MenuNode::Kind::Submenu: {
        win32::UniqueMenu submenu(CreatePopupMenu());
        // If the append below fails, `submenu` still owns the handle and destroys it on leaving
        // the case.
        fill(submenu.get(), node.children);
        // From here on the parent destroys it.
        if (AppendMenuA(menu, MF_POPUP | MF_STRING, UINT_PTR(submenu.get()), node.text.c_str())) submenu.release();
        break;
      }
    }
  }
}

}  // namespace

PopupMenu MenuFromDescription(std::string_view text, std::span<const int> codes) {
  const MenuTree tree = ParseMenuDescription(text, codes);
  PopupMenu menu(tree.menuBar ? CreateMenu() : CreatePopupMenu());
  fill(menu.handle(), tree.items);
  // The window destroys its menu bar.
  if (tree.menuBar && SetMenu(CurrentOwner(), menu.handle())) menu.giveToWindow();
  return menu;
}

void PopupMenu::Enable(int code, bool on) {
  EnableMenuItem(handle(), UINT(code), MF_BYCOMMAND | (on ? MF_ENABLED : MF_DISABLED));
}

void PopupMenu::Grey(int code, bool on) {
  // Grey(code, false) and Enable(code, true) set the same state, so the later call wins.
  EnableMenuItem(handle(), UINT(code), MF_BYCOMMAND | (on ? MF_GRAYED : MF_ENABLED));
}

void PopupMenu::CheckMark(int code, bool on) {
  CheckMenuItem(handle(), UINT(code), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

int PopupMenu::Track(int x, int y, UINT flags) {
  // This is the chosen code only if `flags` has TPM_RETURNCMD; otherwise it just tells success
  // from failure.
  if (owner_) return int(TrackPopupMenu(handle(), flags, x, y, 0, owner_, nullptr));
  Window faked;
  faked.Create(WindowDescription::OfKind("Faked"));
  // A window that could not be created reads as a dismissed menu.
  if (!faked.handle()) return 0;
  SetForegroundWindow(faked.handle());
  const int code = EmulatedEvent("POPUP", [&] {
    // With TPM_RETURNCMD or TPM_NONOTIFY no WM_COMMAND would arrive, and the wait would end at
    // kMenuClosed with 0.
    flags &= ~UINT(TPM_RETURNCMD | TPM_NONOTIFY);
    TrackPopupMenu(handle(), flags, x, y, 0, faked.handle(), nullptr);
    PostMessageA(faked.handle(), kMenuClosed, 0, 0);
    return faked.WaitFor({WM_COMMAND, kMenuClosed}) == WM_COMMAND ? int(faked.event().id) : 0;
  });
  faked.Destroy();
  return code;
}

}  // namespace qlet::dialogs

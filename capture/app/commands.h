#pragma once

// The capture program's command space: every menu item, dialog button, hot key and remote
// request acts through one integer code. The tables here (link items, tray menus, hot-key
// choices, highlight modes) are plain data, shared by the program and its tests.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qlet::app {

enum CommandCode : int {
  CmdNone = 0,
  CmdCapture = 1,
  CmdSmartSelect = 2,  // 2..7: "Options|Selection Mode" = code - 1, then a capture
  CmdNativeSelect = 3,
  CmdRectangleSelect = 4,
  CmdWindowSelect = 5,
  CmdGraphicsSelect = 6,
  CmdScrollingSelect = 7,
  CmdExit = 11,
  CmdProperties = 12,
  CmdApplySettings = 13,
  CmdBuildDatabase = 14,
  CmdEditSettings = 15,
  CmdFontReport = 16,
  CmdToggleDefaultMode = 20,
  CmdLinkFirst = 100,
  CmdLinkLast = 116,
  CmdHelpContents = 2000,
  CmdHelpOnHelp = 2001,
  CmdHelpLast = 2899,
  // The right tray menu's "Recent Captures": Clear History, and the copy of entry
  // code - CmdRecentFirst (newest first; as many as the largest history holds).
  CmdClearHistory = 3000,
  CmdRecentFirst = 3001,
  CmdRecentLast = 3100,
};

// Window messages of the main window.
inline constexpr unsigned MsgRemoteCommand = 1024 + 409;  // wParam: a CommandCode
inline constexpr unsigned MsgHotKeyEvent = 1161;

// Selection modes, "Options|Selection Mode" (default 3).
inline constexpr int kFirstSelectionMode = 1, kLastSelectionMode = 6, kDefaultSelectionMode = 3;

// A link item (codes 100..116). The first letter of the name is its kind: 'W' browse the
// address "Internet|NAME", 'M' mail to it, 'H' the help context "?Help|NAME", 'D' nothing,
// 'A' the feature announcement of the rest of the name.
struct LinkItem {
  int code;
  std::string_view name;
  char kind() const { return name.front(); }
  std::string_view rest() const { return name.substr(1); }
};
// The item of `code`; none for the codes of the range without an entry (101, 103, ...).
std::optional<LinkItem> FindLinkItem(int code);

// One row of a tray menu: an item with its code, or a separator line (text empty).
struct MenuRow {
  std::string_view text;
  int code;
};
std::span<const MenuRow> TrayMenuRows(bool right);
// The built-in description of a tray menu (delimiter "_"), and its codes in item order.
std::string TrayMenuDescription(bool right);
std::span<const int> TrayMenuCodes(bool right);

// The hot-key choices of the Properties dialog in radio order: Shift-Ctrl, Shift-Alt,
// Ctrl-Alt, none. The stored value holds two virtual-key bytes.
inline constexpr long kHotKeyChoices[] = {0x1110, 0x1210, 0x1211, 0};
// The radio index of a stored value; anything that is not one of the three pairs is "none".
int HotKeyIndex(long stored);

// "Options|Hilight Mode": the ten choices of the Properties dialog, in list order.
struct HighlightChoice {
  std::uint32_t value;
  std::string_view name;
};
std::span<const HighlightChoice> HighlightChoices();
inline constexpr std::uint32_t kDefaultHighlight = 0x207F7F7F;
// The list index of a value; -1 when the value is not in the list.
int HighlightIndex(std::uint32_t value);
// The stored value (four bytes), kDefaultHighlight when there is none.
std::uint32_t ReadHighlightMode();

}  // namespace qlet::app

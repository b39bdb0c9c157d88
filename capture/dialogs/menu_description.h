#pragma once

// The text form of the program's menus, read from the settings file.
//
//   "__&Copy_|{&Save as__&Text__&RTF_}_E&xit_"
//
// The first character declares the item delimiter (here "_"); then, repeatedly: an item
// (delimiter, text, delimiter: every item has both of its own, so two items meet as "__"),
// which takes the next code of the code list; a separator
// "|"; or a submenu "{", its title up to the delimiter, its own items and "}". A leading
// ">" makes the menu the window's menu bar instead of a popup. "&" marks the accelerator
// and is left in the text for the system to draw. "|", "{", "}" and "&" cannot be the
// delimiter.
//
// A description that breaks these rules (no delimiter, an unclosed item or submenu, text
// left over, codes left over or missing) is the program's own fault: an internal error
// (QLET_ASSERT), raised before anything is built.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlet::dialogs {

struct MenuNode {
  enum class Kind { Item, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string text;                // item text or submenu title; empty for separators
  int code = 0;                    // items only
  std::vector<MenuNode> children;  // submenus only

  bool operator==(const MenuNode&) const = default;
};

struct MenuTree {
  bool menuBar = false;
  std::vector<MenuNode> items;
};

// Parses `text`, giving the items the `codes` in the order the items appear (submenu
// items included); every code must be used.
MenuTree ParseMenuDescription(std::string_view text, std::span<const int> codes);

}  // namespace qlet::dialogs

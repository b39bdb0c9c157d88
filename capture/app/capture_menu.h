#pragma once

// The capture popup's menu as the settings define it. Section "Action" holds the root menu's
// items Main1, Main2, ... (each "label;action;argument;submenu format"), their use times
// Main1Time, ... and the root's promotion budget Main0Prize; a submenu has keys of its own
// format the same way. The tree is read once; every popup labels it for the capture at hand,
// promotes the items used last into the menus that have budget, and writes the description
// that the framework's popup menus take.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/app/capture_actions.h"

namespace qlet::app {

// The delimiter of the written description: no label can hold it (labels are cleaned).
inline constexpr char kMenuDelimiter = 127;

struct MenuItem {
  bool separator = false;
  std::string label;                // cleaned
  CaptureAction* action = nullptr;  // null for submenus and separators
  std::string argument;
  std::string submenuFormat;        // a submenu's own key format ("Action|Sub%d%s")
  std::string key;                  // the item's key ("Action|Main3"); its use time is KEY"Time"
  std::uint32_t useTime = 0;
  std::vector<MenuItem> children;   // a submenu's items
  int budget = 0;                   // a submenu's (or the root's) promotion budget
  std::vector<MenuItem> promoted;   // copies of recently used items shown on top, per popup
  // Filled for each popup:
  char state = '+';
  std::string shownLabel;
  MenuItem* copyOf = nullptr;  // a promoted copy: the item it stands for

  bool isSubmenu() const { return !separator && !action; }
};

// What one popup shows: the description, an item per code (code 1 is items[0]), and the
// states to apply.
struct ShownMenu {
  std::string description;
  std::vector<MenuItem*> items;  // the item of each code; a promoted copy's original
  std::vector<int> codes;              // 1, 2, ...
  std::vector<int> disabled, greyed;   // codes
};

class CaptureMenu {
 public:
  // Reads the root menu and all submenus. A root menu without items, and an item that names
  // no action and no submenu format, are internal errors.
  static CaptureMenu Read(const CaptureActions& actions, std::string_view rootFormat = "Action|Main%d%s");

  // Labels, promotes and describes the menu for `capture`.
  ShownMenu Show(const Capture& capture);
  // Records the use of `item` (the original of a promoted copy) at `now` (seconds since 1970).
  static void RecordUse(MenuItem& item, std::uint32_t now);

  const MenuItem& root() const { return *root_; }

 private:
  std::unique_ptr<MenuItem> root_;  // kept at one address: promoted copies point into it
};

// A label as the menu shows it: characters below 32 and 127 become "-"; beyond 99 characters
// the first 88, "..." and the last 11.
std::string CleanLabel(std::string_view label);
std::string ShortenLabel(const std::string& label);

}  // namespace qlet::app

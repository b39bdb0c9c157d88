/*
 * Reads the popup's item tree from the settings and turns it into a popup description for each
 * capture. Show runs prepare, promote and describe in that order: prepare sets the budgets and
 * labels that promote uses up, and describe numbers the promoted copies along with the ordinary
 * items. The pointers that Show returns lead into the tree, so they hold only as long as the tree
 * does.
 */
#include "capture/app/capture_menu.h"

#include <algorithm>
#include <utility>

#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/settings.h"

namespace qlet::app {
namespace {

// Submenus that name each other would never end.
constexpr int kDeepestMenu = 16;
// A real popup has a few dozen items; submenus that fan out level after level would have
// millions, each read from the settings file.
constexpr int kMostMenuItems = 1024;

// Splits at the first three semicolons only, so a fourth field keeps any others. Missing fields
// come back empty: "More;;Action|More%d%s" gives "More", "", "Action|More%d%s" and "".
std::vector<std::string> fields(std::string_view definition) {
  std::vector<std::string> out;
  for (std::size_t at = 0; out.size() < 4;) {
    const std::size_t semicolon = out.size() < 3 ? definition.find(';', at) : std::string_view::npos;
    out.emplace_back(definition.substr(at, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - at));
    if (semicolon == std::string_view::npos) break;
    at = semicolon + 1;
  }
  out.resize(4);
  return out;
}

void readMenu(MenuItem& menu, const CaptureActions& actions, int depth, int& itemsLeft) {
  QLET_ASSERT(depth < kDeepestMenu);
  QLET_ASSERT(FormatFieldsWithin(menu.submenuFormat));  // a key format with a huge field
  for (int n = 1;; ++n) {
    // The "%s" is filled in with itself, so it survives for the key's suffix: "Action|Main%d%s"
    // with n = 3 becomes "Action|Main3%s".
    const std::string base = Format(menu.submenuFormat, n, "%s");
    std::string definition;
    long time = 0;
    {
      ScopedBase scoped(base);
      definition = ReadString("?|");
      time = ReadInt("?Time", 0);
    }
    std::vector<std::string> parts = fields(definition);
    // The first missing number ends the menu, so items after a gap are not read.
    if (parts[0].empty()) return;
    // The counter is shared by the whole tree and drops before any recursion, which stops a wide
    // tree while it is still being read.
    QLET_ASSERT(--itemsLeft >= 0);  // far more items than any popup shows
    MenuItem item;
    item.key = Format(base, "");
    item.useTime = std::uint32_t(time);
    item.label = CleanLabel(parts[0]);
    if (parts[0] == "---") {
      item.separator = true;
    } else if (CaptureAction* action = FindAction(actions, parts[1])) {
      item.action = action;
      item.argument = parts[2];
      item.submenuFormat = parts[3];
    } else {
      item.submenuFormat = parts[2];
      QLET_ASSERT(!item.submenuFormat.empty());  // neither an action nor a submenu
      readMenu(item, actions, depth + 1, itemsLeft);
    }
    menu.children.push_back(std::move(item));
  }
}

void prepare(MenuItem& menu, const Capture& capture) {
  menu.promoted.clear();
  // Read again for every popup because promote counts it down. Items are numbered from 1, which
  // leaves number 0 free for this key.
  menu.budget = int(ReadInt("?" + Format(menu.submenuFormat, 0, "Prize"), 0));
  for (MenuItem& item : menu.children) {
    item.state = '+';
    item.shownLabel = item.label;
    if (item.action) {
      const std::string answer = item.action->Label(item.label, item.argument, capture);
      QLET_ASSERT(!answer.empty() && (answer[0] == '+' || answer[0] == '.' || answer[0] == '-'));
      item.state = answer[0];
      if (answer.size() > 1) item.shownLabel = CleanLabel(answer.substr(1));
    } else if (item.isSubmenu()) {
      prepare(item, capture);
    }
  }
}

struct UsedItem {
  MenuItem* item;
  std::vector<MenuItem*> menus;  // the menus that hold it, the root first
};

// Each used item gets its own copy of the path, since the path shrinks again as the walk returns.
void collectUsed(MenuItem& menu, std::vector<MenuItem*>& path, std::vector<UsedItem>& used) {
  path.push_back(&menu);
  for (MenuItem& item : menu.children) {
    if (item.action && item.useTime != 0 && item.action->CountsAsUse(item.argument)) used.push_back({&item, path});
    if (item.isSubmenu()) collectUsed(item, path, used);
  }
  path.pop_back();
}

void promote(MenuItem& root) {
  std::vector<MenuItem*> path;
  std::vector<UsedItem> used;
  collectUsed(root, path, used);
  // Newest first; equal times keep their menu order.
  std::stable_sort(used.begin(), used.end(),
                   [](const UsedItem& a, const UsedItem& b) { return a.item->useTime > b.item->useTime; });
  for (const UsedItem& u : used) {
    // The search goes from the root down and stops at the first menu with budget, so an item is
    // promoted at most once. With a budget of 1 in the root, an item used at 300 inside a submenu
    // takes the place and one used at 200 in the root gets none.
    for (std::size_t at = 0; at < u.menus.size(); ++at) {
      MenuItem& menu = *u.menus[at];
      if (menu.budget <= 0) continue;
      std::string label;
      // Names only the submenus below the menu that receives the copy: "Plain" inside "Copy" is
      // shown as "Copy Plain" in the root.
      for (std::size_t below = at + 1; below < u.menus.size(); ++below) label += u.menus[below]->shownLabel + " ";
      MenuItem copy = *u.item;
      copy.children.clear();
      copy.promoted.clear();
      copy.shownLabel = Format("&%d %s", 1, label + u.item->shownLabel);
      copy.copyOf = u.item;
      menu.promoted.push_back(std::move(copy));
      --menu.budget;
      break;
    }
  }
}

// Codes run on through submenus in the order written, so code n is always items[n - 1]. Separators
// and submenu titles take no code.
void describe(MenuItem& menu, ShownMenu& shown) {
  const auto item = [&shown](MenuItem& entry) {
    shown.description += kMenuDelimiter + ShortenLabel(entry.shownLabel) + kMenuDelimiter;
    const int code = int(shown.codes.size()) + 1;
    shown.codes.push_back(code);
    // A copy hands out its original, so a recorded use reaches the item that later popups read.
    shown.items.push_back(entry.copyOf ? entry.copyOf : &entry);
    if (entry.state == '-') shown.disabled.push_back(code);
    if (entry.state == '.') shown.greyed.push_back(code);
  };
  for (MenuItem& copy : menu.promoted) item(copy);
  if (!menu.promoted.empty() && !menu.children.empty()) shown.description += '|';
  for (MenuItem& entry : menu.children) {
    if (entry.separator) {
      shown.description += '|';
    } else if (entry.isSubmenu()) {
      shown.description += '{' + ShortenLabel(entry.shownLabel) + kMenuDelimiter;
      describe(entry, shown);
      shown.description += '}';
    } else {
      item(entry);
    }
  }
}

}  // namespace

std::string CleanLabel(std::string_view label) {
  std::string clean(label);
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '-';
  return clean;
}

// A label of 120 characters becomes 88 + 3 + 11 = 102.
std::string ShortenLabel(const std::string& label) {
  if (label.size() <= 99) return label;
  return Format("%.88s...%s", label, label.substr(label.size() - 11));
}

CaptureMenu CaptureMenu::Read(const CaptureActions& actions, std::string_view rootFormat) {
  CaptureMenu menu;
  menu.root_ = std::make_unique<MenuItem>();
  menu.root_->submenuFormat = std::string(rootFormat);
  int itemsLeft = kMostMenuItems;
  readMenu(*menu.root_, actions, 0, itemsLeft);
  QLET_ASSERT(!menu.root_->children.empty());  // the settings file has no capture popup
  return menu;
}

ShownMenu CaptureMenu::Show(const Capture& capture) {
  prepare(*root_, capture);
  promote(*root_);
  ShownMenu shown;
  shown.description = std::string(1, kMenuDelimiter);
  describe(*root_, shown);
  return shown;
}

// Updates the tree as well as the settings, because use times are not read again after Read.
void CaptureMenu::RecordUse(MenuItem& item, std::uint32_t now) {
  item.useTime = now;
  WriteInt(item.key + "Time", long(now));
}

}  // namespace qlet::app

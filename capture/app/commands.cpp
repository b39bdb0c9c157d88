/*
 * Holds the tables behind the command codes and answers lookups in them. A tray menu's rows give
 * both its description and its code list, so one edit to a row changes both. Link and highlight
 * lookups are linear searches through constant arrays, and the highlight value in use comes from
 * the settings.
 */
#include "capture/app/commands.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "capture/app/settings_keys.h"
#include "capture/general/settings.h"

namespace qlet::app {
namespace {

constexpr LinkItem kLinks[] = {
    {100, "WHome"},    {102, "WFaq"},   {104, "MHome"},   {106, "MHelp"},
    {107, "HContents"}, {108, "HVote"}, {109, "HCross"},  {110, "HPopup"},
    {113, "DDictionary"}, {114, "APdf"}, {115, "AScanned"}, {116, "AAutomation"},
};

// Readers recognise a separator by its empty text; its code is not used.
constexpr MenuRow kSeparator{"", 0};

constexpr MenuRow kRight[] = {
    {"&Native Text Select", 3},
    {"Select Text/Graphics &Rectangle", 4},
    {"Select Text/Graphics of &Window", 5},
    {"Select Window with &Scrolling", 7},
    {"Select &Graphics Rectangle", 6},
    {"&Smart Text/Graphics Select", 2},
    {"`Select from PDF/PostScript", 114},
    {"`Select from Scanned/Faxed Image", 115},
    kSeparator,
    {"Use &Default Mode, No Left Menu", 20},
    kSeparator,
    {"Visit the Web", 100},
    {"FAQ on the Web", 102},
    {"Write E-Mail to User Support", 104},
    kSeparator,
    {"Vote for New Features", 108},
    {"`Automation", 116},
    {"&User Guide", 109},
    {"E&xit", 11},
    {"&Properties", 12},
};

constexpr MenuRow kLeft[] = {
    {"&Native Text Select", 3},
    {"Select Text/Graphics &Rectangle", 4},
    {"Select Text/Graphics of &Window", 5},
    {"Select Window with &Scrolling", 7},
    {"Select &Graphics Rectangle", 6},
    {"&Smart Text/Graphics Select", 2},
    {"`Select from PDF/PostScript", 114},
    {"`Select from Scanned/Faxed Image", 115},
    kSeparator,
    {"Use &Default Mode, No This Menu", 20},
};

// Separators get no code, so the n-th code belongs to the n-th selectable item of the description.
template <std::size_t N>
std::vector<int> codesOf(const MenuRow (&rows)[N]) {
  std::vector<int> codes;
  for (const MenuRow& row : rows)
    if (!row.text.empty()) codes.push_back(row.code);
  return codes;
}

// The order matters: HighlightIndex returns positions in this array, so the default value
// 0x207F7F7F is index 0.
constexpr HighlightChoice kHighlights[] = {
    {0x207F7F7F, "Reverse"}, {0x10FFFFFF, "None"},  {0x00000000, "Black"},   {0x00FF0000, "Blue"},
    {0x0000FF00, "Green"},   {0x00FFFF00, "Cyan"},  {0x000000FF, "Red"},     {0x00FF00FF, "Magenta"},
    {0x0000FFFF, "Yellow"},  {0x00FFFFFF, "White"},
};

}  // namespace

std::optional<LinkItem> FindLinkItem(int code) {
  for (const LinkItem& item : kLinks)
    if (item.code == code) return item;
  return std::nullopt;
}

std::span<const MenuRow> TrayMenuRows(bool right) {
  if (right) return kRight;
  return kLeft;
}

// The leading "_" names the delimiter. Each item then stands between two of them and a separator
// is a bare "|", so items A and B with a line between them give "__A_|_B_".
std::string TrayMenuDescription(bool right) {
  std::string text = "_";
  for (const MenuRow& row : TrayMenuRows(right)) {
    if (row.text.empty())
      text += "|";
    else
      text += "_" + std::string(row.text) + "_";
  }
  return text;
}

// The vectors are static because the returned span only points into them; both are built once, at
// the first call.
std::span<const int> TrayMenuCodes(bool right) {
  static const std::vector<int> rightCodes = codesOf(kRight), leftCodes = codesOf(kLeft);
  return right ? rightCodes : leftCodes;
}

// Only the low 16 bits count, and the byte order matters: 0x1110 has low byte 0x10 and high byte
// 0x11 and gives 0, while 0x1011 gives 3.
int HotKeyIndex(long stored) {
  const int low = int(stored & 0xFF), high = int((stored >> 8) & 0xFF);
  if (low == 0x10 && high == 0x11) return 0;
  if (low == 0x10 && high == 0x12) return 1;
  if (low == 0x11 && high == 0x12) return 2;
  return 3;
}

std::span<const HighlightChoice> HighlightChoices() {
  return kHighlights;
}

int HighlightIndex(std::uint32_t value) {
  const auto it = std::find_if(std::begin(kHighlights), std::end(kHighlights),
                               [value](const HighlightChoice& c) { return c.value == value; });
  // The position is the distance from the start of the array, so "Black", the third entry, gives
  // 2.
  return it == std::end(kHighlights) ? -1 : int(it - std::begin(kHighlights));
}

std::uint32_t ReadHighlightMode() {
  std::uint32_t value = kDefaultHighlight;
  ReadBytes(kHilightMode, &value, sizeof value);
  return value;
}

}  // namespace qlet::app

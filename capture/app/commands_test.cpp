/*
 * Checks the command tables against the functions that read them. The tray menu test sends the
 * built-in description and codes through the menu parser and compares the result row by row with
 * the source table; the others look up known and unknown values in the link, hot-key and highlight
 * tables.
 */
#include "capture/app/commands.h"

#include <gtest/gtest.h>

#include "capture/dialogs/menu_description.h"

namespace qlet::app {
namespace {

TEST(TrayMenus, BuiltInDescriptionsParseWithTheirCodesInOrder) {
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "left");
    const dialogs::MenuTree tree = dialogs::ParseMenuDescription(TrayMenuDescription(right), TrayMenuCodes(right));
    std::vector<int> seen;
    std::size_t row = 0;
    const auto rows = TrayMenuRows(right);
    // Stops the test on a count mismatch, since the loop below indexes rows once per parsed node.
    ASSERT_EQ(tree.items.size(), rows.size());
    for (const dialogs::MenuNode& node : tree.items) {
      if (rows[row].text.empty()) {
        EXPECT_EQ(node.kind, dialogs::MenuNode::Kind::Separator);
      } else {
        EXPECT_EQ(node.text, rows[row].text);
        // Separators have no entry in the code list, so a code used up by one would shift the
        // codes of the items after it and show here.
        EXPECT_EQ(node.code, rows[row].code);
      }
      ++row;
    }
  }
  EXPECT_TRUE(TrayMenuDescription(true).starts_with("__&Native Text Select__Select Text/Graphics &Rectangle__"));
  EXPECT_NE(TrayMenuDescription(true).find("_`Select from Scanned/Faxed Image_|_Use &Default Mode, No Left Menu_|_"),
            std::string::npos);
  EXPECT_TRUE(TrayMenuDescription(true).ends_with("_E&xit__&Properties_"));
  EXPECT_TRUE(TrayMenuDescription(false).ends_with("_|_Use &Default Mode, No This Menu_"));
}

TEST(LinkItems, KindAndNameByCode) {
  struct Case {
    int code;
    char kind;
    const char* rest;
  } cases[] = {{100, 'W', "Home"}, {102, 'W', "Faq"},  {104, 'M', "Home"},        {106, 'M', "Help"},
               {107, 'H', "Contents"}, {110, 'H', "Popup"}, {113, 'D', "Dictionary"}, {116, 'A', "Automation"}};
  for (const Case& c : cases) {
    const auto item = FindLinkItem(c.code);
    ASSERT_TRUE(item) << c.code;
    EXPECT_EQ(item->kind(), c.kind);
    EXPECT_EQ(item->rest(), c.rest);
  }
  // Gaps inside the range and the codes just outside both ends have no item.
  for (int code : {99, 101, 103, 105, 111, 112, 117}) EXPECT_FALSE(FindLinkItem(code)) << code;
}

TEST(HotKeyChoices, StoredValueToRadioIndex) {
  for (int index = 0; index < 4; ++index) EXPECT_EQ(HotKeyIndex(kHotKeyChoices[index]), index);
  // Only the two key bytes count; anything else is "none".
  EXPECT_EQ(HotKeyIndex(0x51110), 0);
  // The same two keys with their bytes exchanged are no match: 0x1112 is 0x1211 reversed.
  EXPECT_EQ(HotKeyIndex(0x1112), 3);
  EXPECT_EQ(HotKeyIndex(0x1011), 3);
  // Both masked bytes become 0xFF, which is no pair.
  EXPECT_EQ(HotKeyIndex(-1), 3);
}

TEST(HighlightChoices, TenInListOrder) {
  ASSERT_EQ(HighlightChoices().size(), 10u);
  EXPECT_EQ(HighlightIndex(kDefaultHighlight), 0);
  EXPECT_EQ(HighlightIndex(0x10FFFFFF), 1);
  EXPECT_EQ(HighlightIndex(0x00FFFFFF), 9);
  EXPECT_EQ(HighlightChoices()[6].name, "Red");
  EXPECT_EQ(HighlightIndex(0x00123456), -1);
}

}  // namespace
}  // namespace qlet::app

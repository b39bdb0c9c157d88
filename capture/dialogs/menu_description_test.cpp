/*
 * Checks the menu description parser from both sides: accepted texts are flattened by render into
 * one line and compared with the expected tree, while malformed ones must raise the internal
 * assertion. Both tests loop over a table and use SCOPED_TRACE to name the row that failed.
 */
#include "capture/dialogs/menu_description.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture/general/expect_assertion.h"

namespace qlet::dialogs {
namespace {

// One line per tree: "Text=code" items, "|" separators, "{Title: ...}" submenus.
std::string render(const std::vector<MenuNode>& nodes) {
  std::string out;
  for (const MenuNode& node : nodes) {
    // `out` is local to each call, so a submenu's first child gets no extra space in front.
    if (!out.empty()) out += ' ';
    switch (node.kind) {
      case MenuNode::Kind::Item: out += node.text + "=" + std::to_string(node.code); break;
      case MenuNode::Kind::Separator: out += "|"; break;
      // The space after the colon is fixed, so a submenu without children renders as "{Empty: }".
      case MenuNode::Kind::Submenu: out += "{" + node.text + ": " + render(node.children) + "}"; break;
    }
  }
  return out;
}

struct GoodCase {
  const char* text;
  std::vector<int> codes;
  bool menuBar;
  const char* tree;
};

TEST(MenuDescription, GoodDescriptions) {
  // In "___" the first "_" declares the delimiter and the other two enclose an empty text, so code
  // 0 renders as "=0".
  const GoodCase cases[] = {
      {"__&Copy_", {7}, false, "&Copy=7"},
      // The tray menu's shape: items, a separator, items.
      {"__&Native__`Select from PDF_|_Use &Default_", {3, 114, 20}, false,
       "&Native=3 `Select from PDF=114 | Use &Default=20"},
      // Codes run through submenus in the order the items appear.
      {"__A_{Save as__&Text__&RTF_}_B_", {1, 2, 3, 4}, false, "A=1 {Save as: &Text=2 &RTF=3} B=4"},
      {"_{Outer_{Inner__X_}|_Y_}", {5, 6}, false, "{Outer: {Inner: X=5} | Y=6}"},
      {"_{Empty_}", {}, false, "{Empty: }"},
      // The capture popup's delimiter 127; text may hold the structural characters.
      {"\x7f\x7f" "a|b{c}\x7f|\x7f" "d\x7f", {1, 2}, false, "a|b{c}=1 | d=2"},
      {">__&File_", {1}, true, "&File=1"},
      // After ">" the next character is the delimiter, even ">" itself.
      {">>>x>", {9}, true, "x=9"},
      {"___", {0}, false, "=0"},
      {"_", {}, false, ""},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.text);
    const MenuTree tree = ParseMenuDescription(c.text, c.codes);
    EXPECT_EQ(tree.menuBar, c.menuBar);
    EXPECT_EQ(render(tree.items), c.tree);
  }
}

struct BadCase {
  const char* text;
  std::vector<int> codes;
  // Only labels the trace; it is not compared with the error raised.
  const char* why;
};

TEST(MenuDescription, MalformedDescriptionsAreInternalErrors) {
  // Rows reach different checks: in "__a_x" the top level stops at "x" and the leftover-text check
  // fires, while in "_{Sub_x}" the same stop happens inside a submenu and fails as unclosed. In
  // "_{Sub_{Deeper_}" the single "}" closes Deeper, so Sub runs into the end of the text.
  const BadCase cases[] = {
      {"", {}, "no delimiter"},
      {">", {}, "menu bar without delimiter"},
      {"|a|", {1}, "'|' as delimiter"},
      {"{a{", {1}, "'{' as delimiter"},
      {"}a}", {1}, "'}' as delimiter"},
      {"&a&", {1}, "'&' as delimiter"},
      {"__abc", {1}, "unclosed item"},
      {"__a_", {}, "item without a code"},
      {"__a__b_", {1}, "second item without a code"},
      {"__a_", {1, 2}, "codes left over"},
      {"__a_x", {1}, "text left over"},
      {"__a_}", {1}, "'}' without '{'"},
      {"_{Sub_", {}, "submenu without '}'"},
      {"_{Sub_x}", {}, "text inside a submenu"},
      {"_a_", {1}, "text before the first item"},
      {"_{Sub", {}, "submenu title without delimiter"},
      {"_{Sub_{Deeper_}", {}, "inner submenu closed, outer not"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_ASSERTION(ParseMenuDescription(c.text, c.codes));
  }
}

}  // namespace
}  // namespace qlet::dialogs

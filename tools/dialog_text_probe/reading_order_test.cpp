#include "tools/dialog_text_probe/reading_order.h"

#include <gtest/gtest.h>

namespace dialog_probe {
namespace {

using Rows = std::vector<std::string>;

TEST(ReadingOrder, RowsByCentreThenLeftToRight) {
  struct Case {
    const char* what;
    std::vector<Caption> captions;
    Rows rows;
  };
  const Case cases[] = {
      {"a label and its field a pixel apart make one row, whatever order they come in",
       {{103, 144, "hello"}, {102, 64, "Find what:"}, {102, 376, "Find Next"}},
       {"Find what: hello Find Next"}},
      {"the tolerance is measured from the row's first caption, not chained",
       {{100, 0, "a"}, {104, 10, "b"}, {108, 20, "c"}},
       {"a b", "c"}},
      {"lines a line height apart stay rows of their own",
       {{131, 376, "Cancel"}, {123, 279, "Direction"}, {140, 285, "Up"}},
       {"Direction", "Cancel", "Up"}},
      {"blank captions are no text", {{10, 0, " "}, {10, 50, "OK"}, {30, 0, ""}}, {"OK"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readingOrder(c.captions), c.rows) << c.what;
}

TEST(ReadingOrder, AcceleratorsAreUnderlinesNotCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Fi&nd what:", "Find what:"}, {"Q&&A", "Q&A"},   {"&&&File", "&File"},
      {"trailing&", "trailing"},     {"&", ""},         {"no marks", "no marks"},
  };
  for (const auto& [caption, drawn] : cases) EXPECT_EQ(withoutAccelerators(caption), drawn) << caption;
}

TEST(ReadingOrder, WrapsAtBlanksWithinTheWidth) {
  const auto chars = [](const std::string& s) { return int(s.size()); };  // one pixel a character
  EXPECT_EQ(wrapWords("Wine can mimic different versions", 16, chars),
            (Rows{"Wine can mimic", "different", "versions"}));
  EXPECT_EQ(wrapWords("a verylongword b", 5, chars), (Rows{"a", "verylongword", "b"}))
      << "a word wider than the limit stands alone";
  EXPECT_EQ(wrapWords("one\r\ntwo three", 20, chars), (Rows{"one", "two three"})) << "line breaks are kept";
}

}  // namespace
}  // namespace dialog_probe

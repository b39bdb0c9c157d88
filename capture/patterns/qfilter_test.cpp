/*
 * Pins down the syntax of the filter's lists and sets, the details of their errors, and the
 * matching rules. Valid texts are checked through the resulting patterns or sets; faulty ones go
 * through errorOf, which hands back the thrown error so that its fields can be compared.
 */
#include "capture/patterns/qfilter.h"

#include <gtest/gtest.h>

namespace {

// If nothing is thrown, the failure is recorded and an empty error returned, so the remaining
// cases still run.
FilterSyntaxError errorOf(auto parse, const char* text) {
  try {
    parse(text);
  } catch (const FilterSyntaxError& e) {
    return e;
  }
  ADD_FAILURE() << "no error for " << text;
  return {};
}

TEST(QFilter, FacePatterns) {
  // The commas cut this into eight pieces, three of them empty, which leaves five patterns in
  // their original order.
  const auto list = parseFaceList(",MS Sans Serif,,Arial*,*Mono,*Sans*,*,");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_TRUE(list[0].matches("MS Sans Serif"));
  EXPECT_FALSE(list[0].matches("MS Sans Serif2"));
  EXPECT_TRUE(list[1].matches("Arial Narrow"));
  EXPECT_FALSE(list[1].matches("arial"));  // case-sensitive
  EXPECT_TRUE(list[2].matches("DejaVu Sans Mono"));
  EXPECT_TRUE(list[3].matches("DejaVu Sans Mono"));
  EXPECT_TRUE(list[4].matches("anything"));
}

TEST(QFilter, FaceListErrors) {
  auto e = errorOf(parseFaceList, "Arial,**,Courier");
  EXPECT_EQ(e.key, "Xxclude");
  EXPECT_EQ(e.value, "**,Courier");
  EXPECT_EQ(e.detail, "empty font name");
  e = errorOf(parseFaceList, "Ar*ial");
  EXPECT_EQ(e.detail, "'*' inside font name not allowed");
  EXPECT_EQ(e.value, "Ar*ial");
}

TEST(QFilter, CharacterSetSyntax) {
  // "\41" is 4 * 16 + 1 = 65, an 'A' that is already in the set, so it doesn't raise the count.
  QByteSet set = parseCharSet("a-cA\\41\\-\\\\");
  EXPECT_EQ(set.count(), 6);  // a b c A - backslash
  EXPECT_TRUE(set.has('-'));
  EXPECT_TRUE(set.has('\\'));
  set = parseCharSet("\\21-\\7F");
  EXPECT_EQ(set.count(), 0x7F - 0x21 + 1);
  // The range message prints the decoded characters and not the escapes, hence the raw 7F byte and
  // '!' in the first case.
  struct Case {
    const char* text;
    const char* detail;
  } cases[] = {{"\\7F-\\21", "Bad range specification \x7F-!"},
               {"a-a", "Bad range specification a-a"},
               {"\\4G", "Hex number expected"},
               {"a-", "Unexpected end of line"},
               {"\\4", "Unexpected end of line"}};
  for (const Case& c : cases) {
    const auto e = errorOf(parseCharSet, c.text);
    EXPECT_EQ(e.detail, c.detail) << c.text;
    EXPECT_EQ(e.key, "Chars");
    EXPECT_EQ(e.value, c.text);
  }
}

TEST(QFilter, SizeSetSyntax) {
  // Blanks around numbers, dashes and commas are accepted, and 264 % 256 = 8 merges with the first
  // entry.
  QByteSet set = parseSizeSet(" 8 , 10 - 12,264,250-255");
  EXPECT_EQ(set.count(), 1 + 3 + 6);  // 264 is 8 again
  for (unsigned v : {8u, 10u, 11u, 12u, 250u, 255u}) EXPECT_TRUE(set.has(v)) << v;
  struct Case {
    const char* text;
    const char* detail;
  } cases[] = {{"10-8", "Bad range specification 10-8"},
               {"8-8", "Bad range specification 8-8"},
               {"8,x", "Number expected"},
               {"8,", "Unexpected end of line"},
               {"8 9", "Number expected"}};
  for (const Case& c : cases) {
    const auto e = errorOf(parseSizeSet, c.text);
    EXPECT_EQ(e.detail, c.detail) << c.text;
    EXPECT_EQ(e.key, "Sizes");
  }
}

TEST(QFilter, MatchHonoursStylesPassesAndExclusions) {
  QFilter f = QFilter::defaults();
  // "Arial Black" passes the default "Arial*", so only the exclusion can refuse it.
  f.exclude = parseFaceList("Arial Black");
  EXPECT_TRUE(f.match("Arial", false, false, false, 0));
  EXPECT_FALSE(f.match("Arial", false, false, false, 1));
  EXPECT_FALSE(f.match("Arial Black", false, false, false, 0));
  EXPECT_FALSE(f.match("Arial", true, false, false, 0));
  EXPECT_FALSE(f.match("Arial", false, true, false, 0));
  EXPECT_FALSE(f.match("Arial", false, false, true, 0));
  // Both flags are needed for the next check, because each style of the font is tested on its own.
  f.bold = f.underlined = true;
  EXPECT_TRUE(f.match("Terminal", true, false, true, 0));
  // "Terminal" has no star in the default list, so a longer name doesn't match.
  EXPECT_FALSE(f.match("Terminal2", false, false, false, 0));
}

TEST(QFilter, CodePages) {
  EXPECT_EQ(charSetOfCodePage(1251), 204);
  EXPECT_EQ(charSetOfCodePage(1250), 238);
  EXPECT_EQ(charSetOfCodePage(437), 0);
}

}  // namespace

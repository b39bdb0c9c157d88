#include "capture/recognition/ambiguity.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/recognition/placed_units_test_util.h"

namespace {

using test_units::placed;

std::string characters(const std::vector<PlacedUnit>& units) {
  std::string s;
  for (const PlacedUnit& u : units) s += char(u.unit.character);
  return s;
}

TEST(Il1Syntax, ScoreTableFavoursTheClassOfTheNeighbours) {
  struct Case {
    char previous, code, next;
    int score;
  };
  const Case cases[] = {
      {' ', '1', ' ', 16}, {' ', 'I', ' ', 8}, {' ', 'l', ' ', 2}, {' ', '.', ' ', 4},
      {'a', 'l', 'a', 8},  {'a', 'I', 'a', 1}, {'a', '1', 'a', 1}, {' ', 'I', 'a', 4},
      {' ', 'l', 'a', 2},  {'A', 'I', ' ', 4}, {'A', 'l', ' ', 4}, {' ', '1', '2', 8},
      {'\t', 'x', 'y', 2}, {'5', '5', ' ', 8}, {'#', '!', '?', 8}, {'a', '\xE9', 'b', 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(syntaxScore(c.previous, c.code, c.next), c.score) << c.previous << c.code << c.next;
}

// "Il" with capital I, small l and digit 1 drawn alike: every position offers all three.
std::vector<PlacedUnit> ambiguousWord(const std::string& fixed, int at, int bx) {
  std::vector<PlacedUnit> units;
  std::uint32_t view = 0;
  for (std::size_t i = 0; i < fixed.size(); ++i, bx += 6, view += 10) {
    if (int(i) == at) {
      for (char c : {'I', 'l', '1'}) units.push_back(placed(c, bx, 0, 6, view));
    } else {
      units.push_back(placed(fixed[i], bx, 0, 6, view));
    }
  }
  return units;
}

TEST(Il1Syntax, ChoosesBySurroundingClasses) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  struct Case {
    std::string word;
    int at;
    std::string expected;
  } const cases[] = {
      {"aXa", 1, "ala"},  // between two lower-case letters: small l
      {"X", 0, "1"},      // alone between blanks: the digit scores 16
      {"2X5", 1, "215"},  // among digits
      {"AXB", 1, "AIB"},  // among capitals
  };
  for (const Case& c : cases) {
    std::vector<PlacedUnit> units = ambiguousWord(c.word, c.at, 10);
    il1BySyntax(units, fonts);
    EXPECT_EQ(characters(units), c.expected) << c.word;
  }
}

TEST(Il1Syntax, NeighboursOfAnotherFontOrOffTheSpacingCountAsBlanks) {
  const QFontTable fonts = test_units::spaceTable(2, 3);
  // 'a' is drawn in another font, then 'a' at a gap that is not a space: both sides blank.
  std::vector<PlacedUnit> units = {placed('a', 0, 0, 6, 0, 6, 2)};
  for (char c : {'I', 'l', '1'}) units.push_back(placed(c, 6, 0, 6, 10));
  units.push_back(placed('a', 14, 0, 6, 20));
  il1BySyntax(units, fonts);
  EXPECT_EQ(characters(units), "a1a");
}

TEST(Il1Spacing, KeepsTheAlternativesWhoseAdvanceMeetsTheNextGlyph) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  // Position 1 offers 'I' (advance 4) and 'l' (advance 5); only 'l' ends where 'o' begins.
  std::vector<PlacedUnit> units = {placed('H', 0, 0, 7, 0), placed('I', 7, 0, 4, 10),
                                   placed('l', 7, 0, 5, 10), placed('o', 12, 0, 6, 20)};
  il1BySpacing(units, fonts);
  EXPECT_EQ(characters(units), "Hlo");
  // A gap of exactly one space also fits; other gaps do not.
  units = {placed('I', 0, 0, 4, 0), placed('l', 0, 0, 5, 0), placed('o', 8, 0, 6, 10)};
  il1BySpacing(units, fonts);
  EXPECT_EQ(characters(units), "lo");
}

TEST(Il1Trash, DropsLinesOfShortPunctuationOnly) {
  std::vector<PlacedUnit> dots = {placed('.', 0, 0, 3, 0, 2), placed(',', 5, 0, 3, 5, 4),
                                  placed('-', 9, 0, 3, 9, 5)};
  il1ByTrash(dots);
  EXPECT_TRUE(dots.empty());
  std::vector<PlacedUnit> withLetter = {placed('.', 0, 0, 3, 0, 2), placed('i', 5, 0, 3, 5, 4)};
  il1ByTrash(withLetter);
  EXPECT_EQ(withLetter.size(), 2u);
  std::vector<PlacedUnit> longDash = {placed('-', 0, 0, 9, 0, 8)};
  il1ByTrash(longDash);
  EXPECT_EQ(longDash.size(), 1u);
}

TEST(ResolveClashes, SameColourOverlapKeepsTheLongerImageThenTheHeavierFont) {
  const QFontTable fonts = test_units::spaceTable(2, 3);
  // Two fonts read the same glyph view; the longer view wins.
  std::vector<PlacedUnit> units = {placed('r', 0, 0, 5, 0, 4, 0), placed('n', 0, 0, 6, 0, 8, 2)};
  resolveClashes(units, fonts);
  EXPECT_EQ(characters(units), "n");
  // Equal views: the font that stands alone at more reference columns weighs more.
  units = {placed('a', 0, 0, 6, 0, 6, 2), placed('b', 0, 0, 6, 0, 6, 0), placed('c', 6, 0, 6, 6, 6, 2)};
  resolveClashes(units, fonts);
  EXPECT_EQ(characters(units), "ac");
  // Views that do not overlap never clash, however the advances lie.
  units = {placed('m', 0, 0, 9, 0, 6), placed('i', 4, 0, 3, 6, 4)};
  resolveClashes(units, fonts);
  EXPECT_EQ(characters(units), "mi");
}

TEST(ResolveClashes, OtherColoursClashByGeometryAndRowsComeSortedByColumn) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  // A red word drawn over a black one: the longer image stays wherever the advances overlap.
  std::vector<PlacedUnit> units = {placed('B', 20, 0, 6, 100, 9, 0, 8, 0x000000),
                                   placed('r', 22, 0, 5, 0, 4, 0, 8, 0xFF0000),
                                   placed('A', 0, 0, 6, 200, 9, 0, 8, 0x000000)};
  resolveClashes(units, fonts);
  EXPECT_EQ(characters(units), "AB");
  // Colours equal in their upper four bits are the same colour: only views decide.
  units = {placed('x', 0, 0, 6, 0, 6, 0, 8, 0x102030), placed('y', 3, 0, 6, 6, 6, 0, 8, 0x182838)};
  resolveClashes(units, fonts);
  EXPECT_EQ(characters(units), "xy");
}

}  // namespace

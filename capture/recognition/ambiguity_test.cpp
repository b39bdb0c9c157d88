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

// A line of words: '#' offers I (advance 4), l (5) and 1 (6) at one position, '[' I and l
// only; every glyph is followed by the next at 6 pixels (so the spacing alone would keep the
// 1), a blank is one space of 3 pixels.
std::vector<PlacedUnit> il1Line(const std::string& text) {
  std::vector<PlacedUnit> units;
  int bx = 0;
  std::uint32_t view = 0;
  for (char c : text) {
    if (c == ' ') {
      bx += 3;
      continue;
    }
    if (c == '#' || c == '[') {
      units.push_back(placed('I', bx, 0, 4, view));
      units.push_back(placed('l', bx, 0, 5, view));
      if (c == '#') units.push_back(placed('1', bx, 0, 6, view));
    } else {
      units.push_back(placed(c, bx, 0, 6, view));
    }
    bx += 6;
    view += 10;
  }
  return units;
}

// Each position as its one character, or its alternatives in brackets; with `blanks`, a blank
// where a position stands farther than 6 pixels from the one before.
std::string positions(const std::vector<PlacedUnit>& units, bool blanks = true) {
  std::string s;
  for (std::size_t i = 0; i < units.size();) {
    if (blanks && i > 0 && units[i].bx() - units[i - 1].bx() > 6) s += ' ';
    std::size_t j = i + 1;
    while (j < units.size() && units[j].viewBegin == units[i].viewBegin) ++j;
    if (j - i == 1) {
      s += char(units[i].unit.character);
    } else {
      s += '[';
      for (std::size_t k = i; k < j; ++k) s += char(units[k].unit.character);
      s += ']';
    }
    i = j;
  }
  return s;
}

TEST(Il1Words, ChoosesByTheLettersAndDigitsOfTheWord) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  struct Case {
    std::string line, expected;
  } const cases[] = {
      {"#nsert", "Insert"},          // a capital starts a word of lower-case letters
      {"###inois", "Illinois"},      // ... and small letters continue it
      {"Tota#", "Total"},            // a lower-case letter continues a word
      {"a##", "all"},                //
      {"#ine", "line"},              // no capital I before a vowel
      {"(#nsert)", "(Insert)"},      // punctuation does not start the word
      {"#D", "ID"},                  // among capitals
      {"W#LL", "WILL"},              //
      {"20#9", "2019"},              // digits stay with digits
      {"#,#00", "1,100"},            //
      {"A#", "AI"},                  //
      {"B#2", "B12"},                // a digit beside it wins over letters
      {"#st 2#th", "1st 21th"},      // ordinals
      {"Tota[", "Total"},            // not every one of the three need be offered
      {"#D #", "ID [Il1]"},          // a word of nothing else is left to the other rules
      {"####", "[Il1][Il1][Il1][Il1]"},
      {"#a", "la"},
  };
  for (const Case& c : cases) {
    std::vector<PlacedUnit> units = il1Line(c.line);
    il1ByWords(units, fonts);
    EXPECT_EQ(positions(units), c.expected) << c.line;
  }
}

TEST(Il1Words, KeepsTheAlternativesWhenTheWordAsksForOneNotOffered) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  // Only l and 1 where the word wants a capital; and an O beside the three stays.
  std::vector<PlacedUnit> units = {placed('l', 0, 0, 5, 0), placed('1', 0, 0, 6, 0), placed('n', 6, 0, 6, 10)};
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units), "[l1]n");
  units = {placed('t', 0, 0, 6, 0), placed('I', 6, 0, 4, 10), placed('l', 6, 0, 5, 10), placed('O', 6, 0, 6, 10)};
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units), "t[lO]");
}

TEST(Il1Words, WordsEndAtBlanksMeasuredAgainstTheLinesOwnSpacing) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  // Glyphs 2 pixels apart on a line laid out loosely are one word: "Tall", not "Ta" and "ll".
  std::vector<PlacedUnit> units = {placed('T', 0, 0, 6, 0),  placed('a', 8, 0, 6, 10), placed('I', 16, 0, 4, 20),
                                   placed('l', 16, 0, 5, 20), placed('1', 16, 0, 6, 20), placed('l', 23, 0, 5, 30),
                                   placed('x', 30, 0, 6, 40)};
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units, false), "Tallx");
  // The same gaps where the rest of the line meets exactly: a blank before the position.
  units = {placed('T', 0, 0, 6, 0), placed('a', 6, 0, 6, 10), placed('b', 12, 0, 6, 15), placed('I', 20, 0, 4, 20),
           placed('l', 20, 0, 5, 20), placed('1', 20, 0, 6, 20)};
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units, false), "Tab[Il1]");
}

TEST(Il1Words, AlternativesOffTheSpacingKeepTheFaceOfTheirNeighbours) {
  const QFontTable fonts = test_units::spaceTable(12, 3);
  // A kerned "Two": the last glyph a pixel off the advance of the "w", drawn alike by an "o" of
  // the word's face and an "O" of a smaller size on another row.
  const auto two = [](int oAt) {
    return std::vector<PlacedUnit>{placed('T', 0, 0, 7, 0, 6, 8, 10), placed('w', 6, 0, 9, 10, 6, 8, 10),
                                   placed('O', oAt, 3, 7, 20, 6, 6, 8), placed('o', oAt, 0, 7, 20, 6, 8, 10)};
  };
  std::vector<PlacedUnit> units = two(16);
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units, false), "Two");
  // Too far from the "w" to be of its word: both stay for the other rules.
  units = two(19);
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units, false), "Tw[Oo]");
  // The choice made carries on: "l" after an "I" chosen that way, not a "|" of another size.
  units = {placed('D', 0, 0, 8, 0, 6, 0, 10),   placed('I', 7, 0, 4, 10, 6, 0, 10), placed('l', 7, 2, 3, 10, 6, 0, 8),
           placed('|', 10, -1, 4, 20, 6, 0, 8), placed('l', 10, 0, 4, 20, 6, 0, 10)};
  il1ByWords(units, fonts);
  EXPECT_EQ(positions(units, false), "DIl");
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

// The steps of the driver after the search: rows of records, blanks, empty lines, indentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/recognition/ambiguity.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/line_readers.h"
#include "capture/recognition/out_text.h"
#include "capture/recognition/placed_units_test_util.h"
#include "capture/recognition/recognize.h"

namespace {

using test_units::placed;

TEST(DriverBlanks, FullSpacesThenARemainderAboveHalfASpace) {
  struct Case {
    int gap, space;
    std::vector<std::pair<int, int>> blanks;  // width, flags
  } const cases[] = {
      {3, 3, {{3, 1}}},
      {7, 3, {{3, 1}, {3, 1}}},          // the remainder of 1 is not above 1
      {8, 3, {{3, 1}, {3, 1}, {2, 0}}},  // a remainder of 2 is
      {2, 3, {{2, 0}}},
      {1, 3, {}},
      {4, 10, {}},  // 0.4 of a space
      {5, 10, {}},  // half a space
      {6, 10, {{6, 0}}},
      {0, 3, {}},
      {-4, 3, {}},
      {10, 0, {}},  // a font without a space width
  };
  for (const Case& c : cases) {
    std::vector<QOutChar> out;
    appendBlanks(c.gap, c.space, out);
    std::vector<std::pair<int, int>> got;
    for (const QOutChar& b : out) {
      EXPECT_TRUE(b.isBlank());
      got.emplace_back(+b.width, +b.flags);
    }
    EXPECT_EQ(got, c.blanks) << c.gap << " of " << c.space;
  }
}

std::vector<QOutChar> rows(const QFontTable& fonts, const std::vector<std::vector<PlacedUnit>>& lines) {
  std::vector<QOutChar> records;
  for (const auto& line : lines) appendRowRecords(line, fonts, true, records);
  countEmptyLines(records);
  return restoreIndentation(records, fonts);
}

TEST(DriverRows, BreaksCountTheEmptyLinesAboveARow) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  const std::vector<QOutChar> records = rows(fonts, {{placed('a', 10, 0, 6, 0), placed('b', 16, 0, 6, 10)},
                                                     {placed('c', 10, 12, 6, 20)},    // 2 rows below: no gap
                                                     {placed('d', 10, 42, 6, 30)}});  // two heights below
  EXPECT_EQ(RecordsToText(records, "\n"), "ab\nc\n\n\nd");
  std::vector<int> breaks;
  for (const QOutChar& r : records)
    if (r.isLineStart() || r.isLineEnd()) breaks.push_back(r.breaks);
  EXPECT_EQ(breaks, (std::vector<int>{0, 0, 1, 1, 3, 3}));
  // Line starts and ends carry the row's box.
  EXPECT_EQ(+records.front().x, 10);
  EXPECT_EQ(+records.front().width, 12);
  EXPECT_EQ(+records.front().height, 10);
}

TEST(DriverRows, IndentationAndGapsBecomeBlanks) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  const std::vector<QOutChar> records =
      rows(fonts, {{placed('a', 10, 0, 6, 0), placed('b', 19, 0, 6, 10)},       // one space between
                   {placed('c', 17, 12, 6, 20), placed('d', 24, 12, 6, 30)}});  // 7 in: two spaces; 1 apart
  EXPECT_EQ(RecordsToText(records, "\n"), "a b\n  cd");
  for (const QOutChar& r : records)
    if (r.isLineStart()) {
      EXPECT_EQ(+r.x, 10) << "the left margin of the text";
    }
  // The second row: line start, two full blanks, c, d, line end.
  const auto second =
      std::find_if(records.begin() + 1, records.end(), [](const QOutChar& r) { return r.isLineStart(); });
  ASSERT_GE(records.end() - second, 6);
  EXPECT_EQ(second[1].flags, 1);
  EXPECT_EQ(+second[1].width, 3);
  EXPECT_EQ(second[3].code, 'c');
  EXPECT_EQ(second[3].flags, 5);
  EXPECT_EQ(+second[3].x, 17);
  EXPECT_EQ(+second[3].y, 12);
}

// One row of `letters`, each 6 pixels in advance, the next one `gaps[i]` pixels after the advance
// of letter i.
std::vector<PlacedUnit> atGaps(const std::string& letters, const std::vector<int>& gaps) {
  if (letters.size() != gaps.size() + 1) {
    ADD_FAILURE() << "one gap between each two of '" << letters << "'";
    return {};
  }
  std::vector<PlacedUnit> units = {placed(letters[0], 0, 0, 6, 0)};
  int bx = 0;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    bx += 6 + gaps[i];
    units.push_back(placed(letters[i + 1], bx, 0, 6, std::uint32_t(10 * (i + 1))));
  }
  return units;
}

TEST(DriverRows, GapsAPixelOrTwoWiderThanTheAdvanceAreNoBlanksOnALooselyLaidOutRow) {
  // Glyphs of one font, 6 pixels in advance, at these gaps after each other; a space is 3.
  struct Case {
    std::vector<int> gaps;
    std::string text;
  } const cases[] = {
      {{0, 0, 3, 0}, "abc de"},                // placed exactly: a space is a blank
      {{0, 2, 0, 0}, "ab cde"},                // and so is a lone gap of more than half a space
      {{1, 2, 1, 4, 2}, "abcd ef"},            // loose: gaps of 1 and 2 are inside words
      {{2, 2, 2, 5, 2}, "abcd ef"},            //
      {{1, 0, 1, 3, 0}, "abcd ef"},            // a full space stays a blank
      {{1, 1, 0, 9, 1}, "abcd   ef"},          // and several spaces stay several blanks
      {{0, 2, 0, 0, 2, 0}, "ab cde fg"},       // kerned: the only narrow gaps are word gaps
      {{0, -1, 2, 0, 1, 0, 2}, "abc defg h"},  // with a single one-pixel gap too
      {{1, 2, 1, 3, 2, 5}, "abcdef g"},        // letter spacing: a letter a pixel wider stays in its word
  };
  const QFontTable fonts = test_units::spaceTable(1, 3);
  for (const Case& c : cases) {
    const std::string letters = std::string("abcdefgh").substr(0, c.gaps.size() + 1);
    EXPECT_EQ(RecordsToText(rows(fonts, {atGaps(letters, c.gaps)}), "\n"), c.text)
        << testing::PrintToString(c.gaps);
  }
}

// A row as a program draws it at its own advances: each glyph 6 pixels in hinted advance, the
// next one `offsets` of the character further (0 when not listed) and `space` further for each
// blank between them, on reference row `ay`.
std::vector<PlacedUnit> drawnAt(const std::string& text, const std::vector<std::pair<char, int>>& offsets,
                                int space, int ay = 0) {
  std::vector<PlacedUnit> units;
  int bx = 0;
  for (const char c : text) {
    if (c == ' ') {
      bx += space;
      continue;
    }
    if (!units.empty()) {
      const char before = char(units.back().unit.character);
      for (const auto& [character, offset] : offsets) bx += character == before ? offset : 0;
    }
    units.push_back(placed(c, bx, ay, 6, std::uint32_t(10 * (units.size() + 1))));
    bx += 6;
  }
  return units;
}

TEST(DriverRows, BlanksOfALongLineDrawnAtItsOwnAdvancesAreMeasuredFromTheDrawnAdvances) {
  // A line as GDI draws it: each character a pixel either way off its hinted advance (6 here),
  // the same at each of its places, and a space of 3 drawn a pixel narrow or wide after them.
  // Before, the one-pixel gaps after "v" made such a row loose and its 2-pixel blanks were lost.
  struct Case {
    std::string letters;
    std::vector<int> gaps;
    std::string text;
  } const cases[] = {
      // "v" drawn a pixel wide, "e" a pixel narrow: a blank of 2 after either.
      {"aevaevaeva", {0, -1, 1, 0, -1, 1, 0, -1, 2}, "aevaevaev a"},
      {"aevaevaeva", {0, -1, 1, 0, 2, 1, 0, -1, 1}, "aevae vaeva"},
      // Drift a pixel either way and a blank drawn wide: one blank, not two.
      {"abcdefghij", {-1, 0, 1, 0, 4, 0, -1, 0, 0}, "abcde fghij"},
      // Without a character that repeats its gap, two one-pixel gaps still make a row loose:
      // a gap of 2 then stays inside its word (fractional advances), 3 is a blank.
      {"abcdefghij", {1, 0, 2, 1, 0, 3, 0, 0, -1}, "abcdef ghij"},
      // Tight rows: glyphs at their advances, a kerned word gap of 2 is a blank.
      {"abcdefghij", {0, 0, 2, 0, 0, 0, 2, 0, 0}, "abc defg hij"},
      // Letter spacing: blanks must be wider than a whole space.
      {"abcdefghij", {1, 2, 1, 1, 3, 1, 2, 5, 1}, "abcdefgh ij"},
  };
  const QFontTable fonts = test_units::spaceTable(1, 3);
  for (const Case& c : cases)
    EXPECT_EQ(RecordsToText(rows(fonts, {atGaps(c.letters, c.gaps)}), "\n"), c.text)
        << c.letters << " " << testing::PrintToString(c.gaps);

  // Two pixels off: GDI draws "w" of Liberation Sans 8 two pixels wide, of DejaVu Sans 10 two
  // narrow. Inside a word that reads as a blank ("w indow") or a blank of two ("review  a"),
  // and before a blank of 4 as none ("windowversion"), unless the gaps are measured from "w"'s
  // drawn advance. Its pairs split into one gap inside words and blanks a space wider, as those
  // of "e", "n", "o", "s" do at their own offsets.
  const std::string words = "one window review then sees news in two new window ones";
  struct Drawn {
    std::string text;
    std::vector<std::pair<char, int>> offsets;
    int space;
    std::string read;  // "" for the text itself
  } const drawnRows[] = {
      {words, {{'w', 2}}, 3, ""},
      {words, {{'w', -2}}, 3, ""},
      {words, {{'w', -2}}, 4, ""},
      {words, {{'w', 2}, {'e', -1}, {'n', 1}}, 3, ""},
      // "s" mostly ends words: its most frequent gap (a blank of 4 drawn after its offset of -2)
      // is not its offset, its narrowest is.
      {"its so lots to sum one dots sees ten ones tons days its", {{'s', -2}}, 4, ""},
      // A letter that only ends words keeps its blanks of 2, whatever its offset.
      {"every day they say why my toy", {{'y', -1}}, 3, ""},
      // Too few characters split into word gaps and blanks: nothing is learned, and a "w"
      // two pixels wide stays a blank.
      {"a window", {{'w', 2}}, 3, "a w indow"},
  };
  for (const Drawn& d : drawnRows) {
    const QFontTable spaced = test_units::spaceTable(1, d.space);
    EXPECT_EQ(RecordsToText(rows(spaced, {drawnAt(d.text, d.offsets, d.space)}), "\n"),
              d.read.empty() ? d.text : d.read)
        << testing::PrintToString(d.offsets) << " space " << d.space;
  }
}

TEST(DriverRows, DrawnAdvancesLearnedOnOneRowServeTheOthers) {
  // "with" alone on its row shows nothing of "w"; the row below tells its drawn advance.
  const QFontTable fonts = test_units::spaceTable(1, 3);
  std::vector<std::vector<PlacedUnit>> picture = {
      drawnAt("go with it", {{'w', 2}}, 3),
      drawnAt("one window review then sees news in two new window ones", {{'w', 2}}, 3, 12)};
  for (auto& row : picture)
    for (PlacedUnit& u : row) u.viewBegin += std::uint32_t(&row - picture.data()) * 10000;
  const DrawnOffsets drawn(picture, fonts);
  std::vector<QOutChar> records;
  for (const auto& row : picture) appendRowRecords(row, fonts, true, records, &drawn);
  countEmptyLines(records);
  EXPECT_EQ(RecordsToText(records, "\n"),
            "go with it\none window review then sees news in two new window ones");
  EXPECT_EQ(RecordsToText(rows(fonts, {picture[0]}), "\n"), "go w ith it") << "the row alone";
}

TEST(DriverRows, NarrowGapsBeforeACapitalThatStartsAWordAreBlanks) {
  // Glyphs 6 pixels in advance, a space of 3; where gaps of 1 make the row loose, its loose gap is 2.
  struct Case {
    std::string letters;
    std::vector<int> gaps;
    std::string text;
  } const cases[] = {
      {"atTavern", {1, 2, 0, 1, 0, 0, 0}, "at Tavern"},   // a capital after a small letter
      {"INGValve", {1, 0, 2, 1, 0, 0, 0}, "ING Valve"},   // a capitalised word after capitals
      {"AVENUEab", {1, 0, 2, 1, 0, 0, 0}, "AVENUEab"},    // capitals inside a word of capitals
      {"yellowwa", {1, 0, 1, 0, 2, 0, 0}, "yellowwa"},    // two small letters do not tell
      {"ord3rdab", {1, 0, 2, 1, 0, 0, 0}, "ord3rdab"},    // nor do digits and letters
      {"abiPhone", {1, 0, 2, 1, 0, 0, 0}, "abi Phone"},   // a word that changes case inside splits here
      {"atTavxyz", {1, 2, 0, 1, 4, 0, 0}, "at Tav xyz"},  // beside a wider blank too
      {"abcdTefg", {1, 0, 1, 1, 0, 0, 0}, "abcdTefg"},    // narrower than the loose gap
      {"atTavXey", {1, 2, 1, 2, 1, 1, 0}, "atTavXey"},    // letter spaced: word gaps are wider than a space
      // Glyphs at their advances (no loose gap): a space narrowed to a pixel by kerning.
      {"YouAptfi", {0, 0, 1, 0, 0, 0, 0}, "You Aptfi"},
      {"yellowwa", {0, 0, 0, 0, 1, 0, 0}, "yellowwa"},
      {"YouAptfi", {0, 0, 0, 0, 0, 0, 0}, "YouAptfi"},  // but not without a gap
  };
  const QFontTable fonts = test_units::spaceTable(1, 3);
  for (const Case& c : cases) {
    EXPECT_EQ(RecordsToText(rows(fonts, {atGaps(c.letters, c.gaps)}), "\n"), c.text)
        << c.letters << " " << testing::PrintToString(c.gaps);
  }
}

TEST(DriverRows, QuotesStandingApartDoNotMakeARowLoose) {
  // "ab '"c"'": the marks stand a pixel or two apart by their own side bearings; the gap of 2
  // before them is still a word gap (a space is 3).
  const QFontTable fonts = test_units::spaceTable(1, 3);
  const std::vector<PlacedUnit> units = {placed('a', 0, 0, 6, 0),    placed('b', 6, 0, 6, 10),
                                         placed('\'', 14, 0, 2, 20), placed('"', 17, 0, 4, 30),
                                         placed('c', 21, 0, 6, 40),  placed('"', 27, 0, 4, 50),
                                         placed('\'', 32, 0, 2, 60)};
  EXPECT_EQ(RecordsToText(rows(fonts, {units}), "\n"), "ab '\"c\"'");
}

TEST(DriverRows, WithoutClashResolutionEveryAlternativeStaysInEntryOrder) {
  const QFontTable fonts = test_units::spaceTable(1, 3);
  std::vector<QOutChar> records;
  appendRowRecords({placed('b', 16, 0, 6, 10), placed('a', 10, 0, 6, 0), placed('x', 10, 0, 6, 0)}, fonts,
                   false, records);
  countEmptyLines(records);
  EXPECT_EQ(RecordsToText(records, "\n"), "bax");
  records.clear();
  appendRowRecords({placed('b', 16, 0, 6, 10), placed('a', 10, 0, 6, 0, 8), placed('x', 10, 0, 6, 0)}, fonts,
                   true, records);
  countEmptyLines(records);
  EXPECT_EQ(RecordsToText(records, "\n"), "ab");
}

class NoGlyphs : public GlyphSource {
 public:
  QPatLookup lookup(std::uint32_t) override { return {}; }
  QArle render(const QUnit&) override { return {}; }
  const QFontTable& fontTable() const override { return fonts_; }

 private:
  QFontTable fonts_;
};

TEST(Driver, BitmapsWithoutTextGiveNoRecords) {
  NoGlyphs source;
  QBitmap blank;
  blank.create(3, 40, 20);
  blank.clear(0xFF);
  RecognitionStatistics statistics;
  EXPECT_TRUE(recognizeBitmap(source, blank, {}, statistics).empty());
  // Shapes that no glyph of the database draws are left out silently.
  for (int x = 5; x < 9; ++x)
    for (int y = 5; y < 12; ++y) blank.setColour(x, y, 0);
  RecognitionTotals totals;
  EXPECT_TRUE(recognizeBitmap(source, blank, {}, statistics, &totals).empty());
  EXPECT_GT(totals.passed, 0);
}

// A line of one colour drawn by vertical runs.
QArline lineOf(std::uint32_t colour, std::vector<QRun> runs) {
  QArline line;
  line.colour = colour;
  line.x0 = INT32_MAX;
  line.x1 = INT32_MIN;
  for (const QRun& r : runs) {
    line.x0 = std::min(line.x0, r.x);
    line.x1 = std::max(line.x1, r.x + 1);
  }
  const QArle arle = QArle::fromRuns(std::move(runs));
  line.bytes.assign(arle.begin(), arle.end());
  line.originX = arle.originX();
  line.originY = arle.originY();
  return line;
}

TEST(Driver, SpecksAreSearchedOnlyWhereALargerLineOfTheirColourSharesTheirColumns) {
  constexpr std::uint32_t kRed = 0xC00000, kBlue = 0x0000C0;
  const QArline text = lineOf(kRed, {{8, 5, 5}, {9, 5, 1}, {10, 9, 1}, {11, 5, 5}});  // columns 8..11
  const QArline wide = lineOf(kRed, {{0, 5, 3}, {29, 5, 3}});                         // columns 0..29
  const QArline narrow = lineOf(kRed, {{20, 5, 3}, {21, 5, 3}});                      // columns 20..21
  struct Case {
    const char* what;
    std::vector<QArline> lines;
    std::vector<bool> unsearched;
  } const cases[] = {
      {"a pixel alone", {lineOf(kRed, {{3, 3, 1}})}, {true}},
      {"two pixels of one column", {lineOf(kRed, {{3, 3, 2}})}, {true}},
      {"two pixels of two columns", {lineOf(kRed, {{3, 3, 1}, {9, 4, 1}})}, {true}},
      {"three pixels", {lineOf(kRed, {{3, 3, 1}, {4, 3, 2}})}, {false}},
      {"a speck inside the columns of text", {text, lineOf(kRed, {{10, 1, 2}})}, {false, false}},
      {"the same in another colour", {text, lineOf(kBlue, {{10, 1, 2}})}, {false, true}},
      {"on the text's last column", {lineOf(kRed, {{11, 1, 1}}), text}, {false, false}},
      {"one column right of the text", {lineOf(kRed, {{12, 1, 1}}), text}, {true, false}},
      {"one column left of the text", {lineOf(kRed, {{7, 1, 1}}), text}, {true, false}},
      {"under a wide line that starts before a narrow one",
       {narrow, lineOf(kRed, {{25, 1, 1}}), wide},
       {false, false, false}},
      {"two specks sharing columns", {lineOf(kRed, {{5, 1, 1}}), lineOf(kRed, {{5, 8, 2}})}, {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(unhostedSpecks(c.lines), c.unsearched) << c.what;
}

}  // namespace

/*
 * Builds record sequences by hand and checks how OutRows groups them: word boxes, paragraph
 * numbers and empty line counts. addRow appends a complete row from line start to line end, and
 * wordsOf turns a row's words back into text through the records it came from. Expected positions
 * follow from the fixed cell of 6 by 13.
 */
#include "capture/recognition/out_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/recognition/out_records_test_util.h"

using namespace out_test;

namespace {

// A row at (x, y) of words separated by one blank; each character 6 wide and 13 high.
void addRow(std::vector<QOutChar>& records, std::uint8_t breaks, std::int32_t x, std::int32_t y, std::string_view text) {
  records.push_back(lineStart(breaks, x, y, 100, 13));
  std::int32_t at = x;
  for (char c : text) {
    if (c == ' ')
      records.push_back(blank(6));
    else
      records.push_back(character(static_cast<unsigned char>(c), at, y));
    // Blanks advance too, so the character at index n stands at x + 6n.
    at += 6;
  }
  records.push_back(lineEnd(breaks));
}

std::vector<std::string> wordsOf(std::span<const QOutChar> records, const OutRow& row) {
  std::vector<std::string> words;
  for (const OutWord& word : row.words) words.push_back(WordText(records, word));
  return words;
}

TEST(OutRows, WordsAndTheirBoxes) {
  std::vector<QOutChar> records;
  addRow(records, 0, 10, 0, "ab  cde");
  addRow(records, 1, 4, 20, "f");
  const std::vector<OutRow> rows = OutRows(records);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(wordsOf(records, rows[0]), (std::vector<std::string>{"ab", "cde"}));
  // "cde" begins at index 4: 10 + 4 * 6 = 34, and three cells end at 52.
  EXPECT_EQ(rows[0].words[1].box, (QOutRect{34, 0, 52, 13}));
  EXPECT_EQ(rows[0].box, (QOutRect{10, 0, 52, 13}));
  EXPECT_EQ(rows[1].box, (QOutRect{4, 20, 10, 33}));
  // The first row takes nine records: line start, seven for the text, line end.
  EXPECT_EQ(rows[1].start, 9u);
  EXPECT_EQ(rows[1].end, records.size());
}

TEST(OutRows, ParagraphsStartAfterAnEmptyLineOrAtAnIndent) {
  struct Row {
    std::uint8_t breaks;
    std::int32_t x;
  };
  // With cells 13 high an indent needs 7 columns, so 20 starts a paragraph and 5 does not. Moving
  // back from 20 to 0 continues the paragraph.
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<int> paragraphs;
  } cases[] = {
      {"one block", {{0, 0}, {1, 0}, {1, 0}}, {0, 0, 0}},
      {"empty line", {{0, 0}, {2, 0}, {1, 0}}, {0, 1, 1}},
      {"indented first lines", {{0, 20}, {1, 0}, {1, 0}, {1, 20}, {1, 0}}, {0, 0, 0, 1, 1}},
      {"a few pixels are no indent", {{0, 0}, {1, 5}, {1, 0}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<QOutChar> records;
    std::int32_t y = 0;
    // y grows before it is passed on, so a row with two breaks lands 40 lower.
    for (const Row& row : c.rows) addRow(records, row.breaks, row.x, y += 20 * row.breaks, "word");
    std::vector<int> got;
    for (const OutRow& row : OutRows(records)) got.push_back(row.paragraph);
    EXPECT_EQ(got, c.paragraphs) << c.name;
  }
}

TEST(OutRows, RowsWithoutCharactersAreLeftOutButBreakTheParagraph) {
  std::vector<QOutChar> records = {character('x')};  // before any row: no row
  addRow(records, 0, 0, 0, "one");
  addRow(records, 1, 0, 20, "  ");
  addRow(records, 1, 0, 40, "two");
  const std::vector<OutRow> rows = OutRows(records);
  ASSERT_EQ(rows.size(), 2u);
  // "two" has a single break and no indent, so only the dropped row of blanks can raise the
  // number.
  EXPECT_EQ(rows[1].paragraph, 1);
  EXPECT_TRUE(OutRows({}).empty());
}

TEST(OutRows, EmptyLinesAboveCountTheLineBreaksAndTheRowsWithoutCharacters) {
  std::vector<QOutChar> records;
  addRow(records, 0, 0, 0, " ");  // before the first row: not counted
  addRow(records, 1, 0, 20, "one");
  addRow(records, 1, 0, 40, "two");
  addRow(records, 3, 0, 100, "three");
  addRow(records, 2, 0, 140, "  ");
  addRow(records, 2, 0, 180, "four");
  std::vector<int> got;
  for (const OutRow& row : OutRows(records)) got.push_back(row.emptyLinesAbove);
  // "three" has 3 breaks, giving 2. For "four", the dropped row adds 1 for its second break and 1
  // for itself, and the 2 breaks of "four" add 1 more, giving 3.
  EXPECT_EQ(got, (std::vector<int>{0, 0, 2, 3}));
}

}  // namespace

/*
 * Checks how recognised character records become tables and flowing text, by comparing whole
 * output strings. Rows written as plain strings are turned into records on a fixed pixel grid, so
 * the expected columns can be counted off by character position. The table tests pass these
 * records through TableOf and then to one of the TSV, CSV, RTF or HTML writers, the last two with
 * a font look-up as well. The reflow test hands the records straight to ReflowedText.
 */
#include "capture/recognition/out_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/recognition/out_records_test_util.h"
#include "capture/recognition/out_text.h"

using namespace out_test;

namespace {

// Rows of a monospaced text: every character cell 6 pixels wide, rows 20 pixels apart, each
// blank a full blank of 6. A row "" is an empty line (the next row has two breaks).
std::vector<QOutChar> monospaced(const std::vector<std::string>& lines) {
  std::vector<QOutChar> records;
  // Breaks carried by the next row: 0 for the first, then 1, plus one for each empty line skipped
  // in between.
  std::uint8_t breaks = 0;
  std::int32_t y = 0;
  for (const std::string& line : lines) {
    if (line.empty()) {
      ++breaks;
      y += 20;
      continue;
    }
    const std::size_t first = line.find_first_not_of(' ');
    // The start is given at the first non-blank cell, although the leading blanks still follow as
    // records: "    Second" starts at 24. A row that is not empty needs a non-blank character, or
    // `first` would be npos.
    records.push_back(lineStart(breaks, std::int32_t(6 * first), y, std::uint16_t(6 * line.size()), 13));
    for (std::size_t i = 0; i < line.size(); ++i)
      records.push_back(line[i] == ' ' ? blank(6) : character(static_cast<unsigned char>(line[i]), std::int32_t(6 * i), y));
    records.push_back(lineEnd(breaks));
    breaks = 1;
    y += 20;
  }
  return records;
}

// A gap counts only where no row has a character: in "New York   8" the blank at cell 3 is covered
// by the "e" of "Rome", so the name stays whole. A gap one blank wide needs more than one row to
// show it, while a wider one is enough in a single row.
TEST(TableOf, ColumnsAreTheGapsTheRowsShare) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string tsv;
  } cases[] = {
      {"tab stops", {"Alpha     12", "Beta      345"}, "Alpha\t12\nBeta\t345"},
      {"ragged rows", {"Name  Qty  Price", "Pen   3", "Ink   12   4.50"}, "Name\tQty\tPrice\nPen\t3\t\nInk\t12\t4.50"},
      {"an empty cell keeps its place", {"a   x   1", "b       2", "c   z"}, "a\tx\t1\nb\t\t2\nc\tz\t"},
      {"right-aligned numbers", {"Total     12", "Sum     1345", "Tax        7"}, "Total\t12\nSum\t1345\nTax\t7"},
      {"a single column", {"hello world", "good day to you"}, "hello world\ngood day to you"},
      {"words of one cell", {"New York   8", "Rome       12"}, "New York\t8\nRome\t12"},
      {"one blank shared by two rows", {"ab cd", "ef gh"}, "ab\tcd\nef\tgh"},
      {"one blank in one row is no column", {"hello world"}, "hello world"},
      {"a wide gap in one row", {"Alpha      12"}, "Alpha\t12"},
      {"empty lines are no rows", {"a    1", "", "b    2"}, "a\t1\nb\t2"},
      {"two blanks make a column", {"x  y       1", "z          2"}, "x\ty\t1\nz\t\t2"},
      {"blanks inside a cell become one", {"x  y       1", "zzzzz      2"}, "x y\t1\nzzzzz\t2"},
  };
  for (const Case& c : cases) EXPECT_EQ(TableToTsv(TableOf(monospaced(c.rows)), "\n"), c.tsv) << c.name;
  EXPECT_EQ(TableToTsv(TableOf({}), "\r\n"), "");
  // The separator stands between rows only, so nothing follows the last one.
  EXPECT_EQ(TableToTsv(TableOf(monospaced({"Alpha     12", "Beta      345"})), "\r\n"), "Alpha\t12\r\nBeta\t345");
}

TEST(TableOf, ColumnsSpanTheirWords) {
  const OutTable table = TableOf(monospaced({"Alpha     12", "Beta      345"}));
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].left, 0);
  // The longest word decides, and the edge is exclusive: "Alpha" fills 5 cells of 6 pixels.
  // Likewise "345" starts at cell 10 and ends at 60 + 18 = 78.
  EXPECT_EQ(table.columns[0].right, 30);
  EXPECT_EQ(table.columns[1].left, 60);
  EXPECT_EQ(table.columns[1].right, 78);
}

TEST(TableToCsv, QuotesWhatSpreadsheetsWouldSplit) {
  std::vector<QOutChar> records = monospaced({"a,b     say \"hi\"   x", "caf\xE9    2          y"});
  // Unlike TSV, every row ends with a line break, and the byte order mark comes first even for an
  // empty table. The blank in say "hi" lies over a blank of the second row too, but there it is
  // part of a wide gap and splits nothing.
  EXPECT_EQ(TableToCsv(TableOf(records)), "\xEF\xBB\xBF\"a,b\",\"say \"\"hi\"\"\",x\r\ncaf\xC3\xA9,2,y\r\n");
  EXPECT_EQ(TableToCsv(TableOf({})), "\xEF\xBB\xBF");
}

// Ignores the font number, so all characters share one font entry, \f1.
std::optional<RtfFont> tahoma(std::uint16_t) {
  return RtfFont{"Tahoma", 0, 400, false, false};
}

TEST(TableToRtf, OneRowPerRowAndCellsAsWideAsTheirColumns) {
  const std::string rtf = TableToRtf(TableOf(monospaced({"Alpha     12", "Beta      345"})), tahoma);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil MS Sans Serif;}{\\f1\\fnil\\fcharset0 Tahoma;}}"))
      << rtf;
  // Columns [0, 30) and [60, 78): the first cell ends halfway to the second, the last a
  // little after its words. Fonts and colours as in RecordsToRtf.
  const std::string row = "\\trowd\\trgaph108\\cellx675\\cellx1290\n";
  // The cell edges are (30 + 60) / 2 * 15 = 675 and (78 + 8) * 15 = 1290 twips. Font and colour
  // are written once, before "Alpha", because one writer keeps its style across cells and rows.
  EXPECT_NE(rtf.find(row + "\\pard\\intbl \\plain\\f1\\fs20\\cf1 \\cf1 Alpha\\cell \\pard\\intbl 12\\cell \\row\n" + row +
                     "\\pard\\intbl Beta\\cell \\pard\\intbl 345\\cell \\row\n\\pard }\r\n"),
            std::string::npos)
      << rtf;
  EXPECT_EQ(TableToRtf(TableOf({}), tahoma), "");
}

TEST(TableToHtml, ATableInTheClipboardsHtmlFormat) {
  const std::string html = TableToHtml(TableOf(monospaced({"a    1", "b    <2>"})), tahoma);
  const auto offset = [&](const char* name) {
    const std::size_t at = html.find(name);
    // The header precedes the fragment markers, so the first match is the header field; the number
    // after its colon is ten digits wide.
    return at == std::string::npos ? std::string::npos : std::stoul(html.substr(at + std::strlen(name) + 1, 10));
  };
  const std::size_t start = offset("StartFragment"), end = offset("EndFragment");
  // Must stop the test here: `end - start` below would wrap around if the offsets were reversed.
  ASSERT_LT(start, end) << html;
  EXPECT_EQ(offset("EndHTML"), html.size());
  const std::string span = "<span style=\"font-family:'Tahoma';font-size:10pt;color:#000000\">";
  // Each cell opens and closes its own span even though the style never changes, since the cells
  // are converted separately.
  EXPECT_EQ(html.substr(start, end - start),
            "<table>\r\n<tr><td>" + span + "a</span></td><td>" + span + "1</span></td></tr>\r\n<tr><td>" + span +
                "b</span></td><td>" + span + "&lt;2&gt;</span></td></tr>\r\n</table>");
  EXPECT_EQ(TableToHtml(TableOf({}), tahoma), "");
}

// A hyphen at a row's end is dropped before a small letter, kept without a blank before a capital,
// and treated as a dash when a blank precedes it. Paragraphs are set apart by two separators, and
// the indent that starts one is not written.
TEST(ReflowedText, JoinsTheRowsOfEachParagraph) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string text;
  } cases[] = {
      {"one sentence on two rows", {"The quick brown", "fox jumps."}, "The quick brown fox jumps."},
      {"a word broken at the row's end", {"an exam-", "ple of it"}, "an example of it"},
      {"a hyphen before a capital stays", {"met Jean-", "Paul there"}, "met Jean-Paul there"},
      {"a dash between words", {"this -", "that"}, "this - that"},
      {"an empty line parts paragraphs", {"one", "two", "", "three"}, "one two\n\nthree"},
      {"an indented row starts a paragraph", {"    First line", "goes on", "    Second", "ends"},
       "First line goes on\n\nSecond ends"},
      {"blanks inside a row become one", {"wide   gap"}, "wide gap"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReflowedText(monospaced(c.rows), "\n"), c.text) << c.name;
  EXPECT_EQ(ReflowedText({}, "\r\n"), "");
}

}  // namespace

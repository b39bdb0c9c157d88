/*
 * Renders small, hand-built pictures through wordDocument and compares the output with exact text,
 * so a changed separator, escape or number shows up here. addRow turns a string into the records
 * of one row, twoBlocks stacks four rows into two blocks, and pageOf prints records as a lone
 * page. Some tests compare whole pages, others search for fragments. The last test checks how
 * utf8Text reads bytes that may not be UTF-8.
 */
#include "tools/qlet/word_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/recognition/out_records_test_util.h"
#include "tools/qlet/utf8_text.h"

using namespace out_test;

namespace {

// A row at (x, y) of words separated by one blank; characters 6 wide, 13 high, in font 1 at
// 10 points, blue.
void addRow(std::vector<QOutChar>& records, std::uint8_t breaks, std::int32_t x, std::int32_t y, std::string_view text,
            std::uint8_t size = 10) {
  records.push_back(lineStart(breaks, x, y, 100, 13));
  std::int32_t at = x;
  for (char c : text) {
    if (c == ' ') records.push_back(blank(6));
    else records.push_back(character(static_cast<unsigned char>(c), at, y, 6, 13, 1, size, 0x0000FF));
    // Blanks advance the position too: "ab cd" at 10 puts its c at 10 + 3 * 6 = 28, the left edge
    // expected for the second word.
    at += 6;
  }
  records.push_back(lineEnd(breaks));
}

std::string faceName(std::uint16_t number) {
  return number == 1 ? "DejaVu Sans" : "";
}

// The page value only borrows the records, so it is built and printed in one expression while the
// caller's vector is alive.
std::string pageOf(WordFormat format, const std::vector<QOutChar>& records, const std::string& image = "a.png") {
  return wordDocument(format, false, faceName).page({image, 200, 100, 1, records});
}

// Two rows of one paragraph, an indented row that starts another, then a second block after two
// empty lines.
std::vector<QOutChar> twoBlocks() {
  std::vector<QOutChar> records;
  addRow(records, 0, 10, 0, "ab cd");
  addRow(records, 1, 10, 13, "e");
  addRow(records, 1, 30, 26, "fg");
  // Three breaks leave two empty lines, hence the new block; the row stands three row heights
  // below the last, at 26 + 3 * 13 = 65.
  addRow(records, 3, 10, 65, "h");
  return records;
}

TEST(WordFormats, TsvRowsAsTesseractWritesThem) {
  EXPECT_EQ(std::string(kTsvHeader),
            "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\tfont\tsize"
            "\tcolour\n");
  // Levels 1 to 5 are page, block, paragraph, line and word; the numbers of deeper levels are 0,
  // and rows other than words have confidence -1. The first block reaches from x 10 to the end of
  // "fg" at 30 + 12 = 42 and down to 26 + 13 = 39, so its box is 32 x 39, wider than either of its
  // paragraphs.
  EXPECT_EQ(pageOf(WordFormat::kTsv, twoBlocks()),
            "1\t1\t0\t0\t0\t0\t0\t0\t200\t100\t-1\t\t\t\t\n"
            "2\t1\t1\t0\t0\t0\t10\t0\t32\t39\t-1\t\t\t\t\n"
            "3\t1\t1\t1\t0\t0\t10\t0\t30\t26\t-1\t\t\t\t\n"
            "4\t1\t1\t1\t1\t0\t10\t0\t30\t13\t-1\t\t\t\t\n"
            "5\t1\t1\t1\t1\t1\t10\t0\t12\t13\t100\tab\tDejaVu Sans\t10\t#0000FF\n"
            "5\t1\t1\t1\t1\t2\t28\t0\t12\t13\t100\tcd\tDejaVu Sans\t10\t#0000FF\n"
            "4\t1\t1\t1\t2\t0\t10\t13\t6\t13\t-1\t\t\t\t\n"
            "5\t1\t1\t1\t2\t1\t10\t13\t6\t13\t100\te\tDejaVu Sans\t10\t#0000FF\n"
            "3\t1\t1\t2\t0\t0\t30\t26\t12\t13\t-1\t\t\t\t\n"
            "4\t1\t1\t2\t1\t0\t30\t26\t12\t13\t-1\t\t\t\t\n"
            "5\t1\t1\t2\t1\t1\t30\t26\t12\t13\t100\tfg\tDejaVu Sans\t10\t#0000FF\n"
            "2\t1\t2\t0\t0\t0\t10\t65\t6\t13\t-1\t\t\t\t\n"
            "3\t1\t2\t1\t0\t0\t10\t65\t6\t13\t-1\t\t\t\t\n"
            "4\t1\t2\t1\t1\t0\t10\t65\t6\t13\t-1\t\t\t\t\n"
            "5\t1\t2\t1\t1\t1\t10\t65\t6\t13\t100\th\tDejaVu Sans\t10\t#0000FF\n");
}

TEST(WordFormats, WordTextIsUtf8AndSizesAreTheirText) {
  std::vector<QOutChar> records;
  addRow(records, 0, 0, 0, "caf\xE9 \x80", 1);
  addRow(records, 1, 0, 13, "x", 32 + 16 * 7 + 3);  // a raster cell 8 x 12
  const std::string tsv = pageOf(WordFormat::kTsv, records);
  EXPECT_NE(tsv.find("\tcaf\xC3\xA9\tDejaVu Sans\t7.5\t"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("\t\xE2\x82\xAC\tDejaVu Sans\t7.5\t"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("\tx\tDejaVu Sans\t8x12\t"), std::string::npos) << tsv;
  // hOCR gives the size as a plain number of points, so the raster cell's height is converted, 12
  // * 72 / 96 = 9, where TSV keeps 8x12.
  const std::string hocr = pageOf(WordFormat::kHocr, records);
  EXPECT_NE(hocr.find("x_font \"DejaVu Sans\"; x_fsize 7.5'>caf\xC3\xA9</span>"), std::string::npos) << hocr;
  EXPECT_NE(hocr.find("x_fsize 9'>x</span>"), std::string::npos) << hocr;  // 12 pixels at 96 dpi
}

TEST(WordFormats, HocrNumbersAcrossThePageAndEscapesMarkup) {
  std::vector<QOutChar> records = twoBlocks();
  // A single break at the same x keeps this row in the second block's paragraph. Its five
  // characters span x 10 to 40, and its bottom, 78 + 13 = 91, becomes that of the block and the
  // paragraph.
  addRow(records, 1, 10, 78, "<&'\">");
  const std::string hocr = wordDocument(WordFormat::kHocr, false, [](std::uint16_t) { return "A \"B\" & 'C'"; })
                               .page({"d&<'\"x\x01.png", 200, 100, 1, records});
  // The control byte 0x01 may not stand in XML, so U+FFFD takes its place. ppageno counts from 0
  // while the id counts from 1.
  EXPECT_EQ(hocr.substr(0, hocr.find('\n')),
            "  <div class='ocr_page' id='page_1' title='image \"d&amp;&lt;&#39;&quot;x\xEF\xBF\xBD.png\"; "
            "bbox 0 0 200 100; ppageno 0'>");
  // After the page number, an id holds a count that does not restart in each parent: the second
  // block's only paragraph is par_1_3 and its second row line_1_5. A bbox gives two corners, not a
  // width and height.
  EXPECT_NE(hocr.find("<div class='ocr_carea' id='block_1_2' title='bbox 10 65 40 91'>"), std::string::npos) << hocr;
  EXPECT_NE(hocr.find("<p class='ocr_par' id='par_1_3' title='bbox 10 65 40 91'>"), std::string::npos) << hocr;
  EXPECT_NE(hocr.find("<span class='ocr_line' id='line_1_5' title='bbox 10 78 40 91'>"), std::string::npos) << hocr;
  EXPECT_NE(hocr.find("<span class='ocrx_word' id='word_1_6' title='bbox 10 78 40 91; x_wconf 100; "
                      "x_font \"A &quot;B&quot; &amp; &#39;C&#39;\"; x_fsize 10'>&lt;&amp;&#39;&quot;&gt;</span>"),
            std::string::npos)
      << hocr;
  const WordDocument document = wordDocument(WordFormat::kHocr, true, faceName);
  EXPECT_NE(document.head.find("<meta name='ocr-capabilities' content='ocr_page ocr_carea ocr_par ocr_line ocrx_word"),
            std::string::npos);
  EXPECT_EQ(document.tail, " </body>\n</html>\n");
}

TEST(WordFormats, JsonNestsTheLevelsAndEscapesStrings) {
  std::vector<QOutChar> records;
  addRow(records, 0, 10, 0, "a\"\\b");
  EXPECT_EQ(wordDocument(WordFormat::kJson, false, [](std::uint16_t) { return "F\x01"; })
                .page({"C:\\shots\\\xE9.png", 200, 100, 3, records}),
            "{\"image\": \"C:\\\\shots\\\\\xC3\xA9.png\", \"page_num\": 3, \"left\": 0, \"top\": 0, \"width\": 200, "
            "\"height\": 100, \"blocks\": [\n"
            " {\"block_num\": 1, \"left\": 10, \"top\": 0, \"width\": 24, \"height\": 13, \"paragraphs\": [\n"
            "  {\"par_num\": 1, \"left\": 10, \"top\": 0, \"width\": 24, \"height\": 13, \"lines\": [\n"
            "   {\"line_num\": 1, \"left\": 10, \"top\": 0, \"width\": 24, \"height\": 13, \"words\": [\n"
            "    {\"word_num\": 1, \"left\": 10, \"top\": 0, \"width\": 24, \"height\": 13, \"conf\": 100, "
            "\"text\": \"a\\\"\\\\b\", \"font\": \"F\\u0001\", \"size\": \"10\", \"colour\": \"#0000FF\"}]}]}]}]}\n");
  const WordDocument single = wordDocument(WordFormat::kJson, false, faceName);
  const WordDocument batch = wordDocument(WordFormat::kJson, true, faceName);
  EXPECT_EQ(single.head + single.separator + single.tail, "");
  EXPECT_EQ(batch.head + batch.separator + batch.tail, "[\n,\n]\n");
  EXPECT_EQ(pageOf(WordFormat::kJson, {}),
            "{\"image\": \"a.png\", \"page_num\": 1, \"left\": 0, \"top\": 0, \"width\": 200, \"height\": 100, "
            "\"blocks\": []}\n");
}

// The overlong form would decode to a slash and the surrogate to U+D800. UTF-8 allows neither, so
// their bytes are read one by one, each giving a character of its own.
TEST(Utf8Text, KeepsUtf8AndReadsOtherBytesAsCp1252) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},                 // UTF-8 stays
      {"caf\xE9", "caf\xC3\xA9"},                     // a code page 1252 byte
      {"\x80\xC3", "\xE2\x82\xAC\xC3\x83"},           // a cut sequence
      {"\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},  // an overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(utf8Text(c.in), c.out) << c.in;
}

}  // namespace

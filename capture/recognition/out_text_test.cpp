#include "capture/recognition/out_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture/recognition/out_records_test_util.h"

using namespace out_test;

namespace {

// Two rows, the second after one empty line and indented by one full and one partial blank;
// a non-ASCII character and the three characters RTF reserves.
std::vector<QOutChar> twoRows() {
  return {lineStart(0),    character('H'), character('i'),  blank(),         character('x'),
          lineEnd(0),      lineStart(2),   blank(),         blank(2, false), character('{'),
          character('\\'), character('}'), character(0xE9), lineEnd(2)};
}

TEST(RecordsToText, RowsBreaksBlanksAndAffixes) {
  std::vector<QOutChar> rows = twoRows();
  struct Case {
    const char* name;
    std::vector<QOutChar> records;
    std::string separator;
    std::optional<std::string_view> prefix, suffix;
    std::string expected;
  } cases[] = {
      {"crlf", rows, "\r\n", {}, {}, "Hi x\r\n\r\n  {\\}\xE9"},
      {"newline", rows, "\n", {}, {}, "Hi x\n\n  {\\}\xE9"},
      {"two blanks", rows, "  ", {}, {}, "Hi x      {\\}\xE9"},
      {"affixes", rows, "\r\n", "To:", "--", "To:\r\nHi x\r\n\r\n  {\\}\xE9\r\n--"},
      {"empty affixes still separate", {character('a')}, "|", "", "", "|a|"},
      {"nothing", {}, "\r\n", {}, {}, ""},
      // A cut of a later row keeps the breaks of its line start; its zeroed line end adds none.
      {"cut of a later row", {lineStart(3), character('z'), lineEnd()}, "\n", {}, {}, "\n\n\nz"},
      // Codes below 32 other than the line marks are not text.
      {"control codes",
       {lineStart(0), character('a'), character(0), character(9), character('b')},
       "\n",
       {},
       {},
       "ab"},
      {"highest code", {character(0xFF), character(0x80)}, "\n", {}, {}, "\xFF\x80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordsToText(c.records, c.separator, c.prefix, c.suffix), c.expected) << c.name;
}

// The font table of the RTF tests: numbers as the font table gives them (plain fonts even).
std::optional<RtfFont> testFont(std::uint16_t number) {
  static const std::map<std::uint16_t, RtfFont> fonts = {
      {0, {"Arial", 0, 400, false, false}},         {1, {"Arial", 0, 400, false, true}},
      {2, {"Courier New", 204, 400, false, false}}, {4, {"Arial", 0, 700, false, false}},
      {6, {"MS Sans Serif", 0, 400, true, false}},  {8, {"Odd{Face}\\", 0, 400, false, false}},
  };
  auto it = fonts.find(number);
  if (it == fonts.end()) return std::nullopt;
  return it->second;
}

const std::string kRtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil MS Sans Serif;}";

TEST(RecordsToRtf, DocumentForOneLine) {
  std::vector<QOutChar> records = {lineStart(0), styled('O', 0, 10, 0x000000), styled('k', 0, 10, 0x000000),
                                   lineEnd(0)};
  EXPECT_EQ(RecordsToRtf(records, testFont), kRtfHead +
                                                 "{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
                                                 "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;}\n"
                                                 "\\plain\\f1\\fs20\\cf1 \\cf1 Ok}\r\n");
}

TEST(RecordsToRtf, FontsSizesAndColoursChangingInsideALine) {
  std::vector<QOutChar> records = {
      lineStart(0),
      styled('H', 0, 10, 0x000000),
      styled('i', 0, 10, 0x000000),
      blank(),
      styled('x', 2, 10, 0xFF0000),  // new face and colour
      lineEnd(0),
      lineStart(3),  // two empty lines
      blank(),
      styled('A', 4, 8, 0xFF0F0F),   // bold Arial (the Arial entry); the low bits keep the colour
      styled('{', 4, 10, 0xFF0000),  // only the size changes; \plain drops the colour, so it follows
      styled('}', 0, 10, 0x0000FF),  // plain Arial again, new colour
      styled('\\', 0, 10, 0x0000FF),
      styled(0xE9, 0, 10, 0x0000FF),  // non-ASCII: written as it is
      styled('u', 1, 1, 0x0000FF),    // the underlined twin at 7.5 points
      styled('v', 6, 2, 0x0000FF),    // italic at 10.5 points
      styled('w', 6, 40, 0x0000FF),   // a raster cell 13x5: 5 pixels high
      styled('z', 6, 40, 0xF00A0B),   // back to the red entry, found by the upper bits
      lineEnd(3),
  };
  EXPECT_EQ(RecordsToRtf(records, testFont),
            kRtfHead +
                "{\\f1\\fnil\\fcharset0 Arial;}{\\f2\\fnil\\fcharset204 Courier New;}"
                "{\\f3\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
                "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
                "\\red0\\green0\\blue255;}\n"
                "\\plain\\f1\\fs20\\cf1 \\cf1 Hi "
                "\\plain\\f2\\fs20\\cf2 \\cf2 x"
                "\n\\par \n\\par \n\\par  "
                "\\plain\\f1\\fs16\\cf2\\b A"
                "\\plain\\f1\\fs20\\b \\cf2 \\{"
                "\\plain\\f1\\fs20\\cf3 \\cf3 \\}\\\\\xE9"
                "\\plain\\f1\\fs15\\cf3\\ul u"
                "\\plain\\f3\\fs21\\cf3\\i v"
                "\\plain\\f3\\fs8\\i \\cf3 w"
                "\\cf2 z"
                "}\r\n");
}

TEST(RecordsToRtf, UnknownFontsFaceNamesAndAffixes) {
  // No font table: the default font \f0 at the record's size.
  std::vector<QOutChar> records = {lineStart(0), styled('a', 12, 9, 0x123456), lineEnd(0)};
  EXPECT_EQ(RecordsToRtf(records, RtfFontLookup{}),
            kRtfHead +
                "}\r\n{\\colortbl\\red0\\green0\\blue0;\\red18\\green52\\blue86;}\n"
                "\\plain\\f0\\fs18\\cf1 \\cf1 a}\r\n");

  // A face name with RTF's reserved characters cannot break the font table.
  records = {styled('b', 8, 10, 0)};
  EXPECT_EQ(RecordsToRtf(records, testFont), kRtfHead +
                                                 "{\\f1\\fnil\\fcharset0 Odd\\{Face\\}\\\\;}}\r\n"
                                                 "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;}\n"
                                                 "\\plain\\f1\\fs20\\cf1 \\cf1 b}\r\n");

  // Prefix and suffix: characters of no font, set off from the records by paragraph breaks.
  records = {lineStart(0), styled('m', 0, 10, 0xFF0000), lineEnd(0)};
  EXPECT_EQ(RecordsToRtf(records, testFont, "P {1}", "S\r\nT"),
            kRtfHead +
                "{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
                "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
                "\\plain\\f0\\fs24\\cf1 \\cf1 P \\{1\\}\n\\par "
                "\\plain\\f1\\fs20\\cf2 \\cf2 m"
                "\n\\par \\plain\\f0\\fs24\\cf1 \\cf1 S\n\\par T}\r\n");

  EXPECT_EQ(RecordsToRtf({}, testFont), "");
  EXPECT_EQ(RecordsToRtf({}, testFont, "", std::nullopt),
            kRtfHead + "}\r\n{\\colortbl\\red0\\green0\\blue0;}\n\n\\par }\r\n");
}

TEST(RecordsToRtf, HalfPointsOfSizeCodes) {
  struct Case {
    std::uint8_t code;
    int halfPoints;
  } cases[] = {{0, 24}, {1, 15}, {2, 21}, {3, 6}, {8, 16}, {31, 62}, {32, 8}, {40, 8}, {236, 26}, {255, 27}};
  for (const Case& c : cases) EXPECT_EQ(rtfHalfPoints(c.code), c.halfPoints) << int(c.code);
}

}  // namespace

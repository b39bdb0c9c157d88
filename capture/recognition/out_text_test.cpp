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

namespace {

// The offsets of a clipboard HTML header, by name.
std::map<std::string, std::size_t> htmlOffsets(const std::string& html) {
  std::map<std::string, std::size_t> offsets;
  for (const char* name : {"StartHTML", "EndHTML", "StartFragment", "EndFragment"}) {
    const std::size_t at = html.find(std::string(name) + ":");
    if (at != std::string::npos) offsets[name] = std::stoul(html.substr(at + std::string(name).size() + 1, 10));
  }
  return offsets;
}

}  // namespace

TEST(RecordsToHtml, HeaderOffsetsFrameTheDocumentAndTheFragment) {
  const std::vector<QOutChar> records = {lineStart(0), styled('a', 0, 10, 0x112233), lineEnd(0)};
  const std::string html = RecordsToHtml(records, testFont);
  ASSERT_TRUE(html.starts_with("Version:0.9\r\n")) << html;
  const auto offsets = htmlOffsets(html);
  ASSERT_EQ(offsets.size(), 4u) << html;
  EXPECT_EQ(html.compare(offsets.at("StartHTML"), 6, "<html>"), 0);
  EXPECT_EQ(offsets.at("EndHTML"), html.size());
  EXPECT_TRUE(html.substr(0, offsets.at("StartFragment")).ends_with("<!--StartFragment-->"));
  EXPECT_EQ(html.compare(offsets.at("EndFragment"), 18, "<!--EndFragment-->"), 0);
  EXPECT_EQ(html.substr(offsets.at("StartFragment"), offsets.at("EndFragment") - offsets.at("StartFragment")),
            "<span style=\"font-family:'Arial';font-size:10pt;color:#112233\">a</span>");
  EXPECT_EQ(RecordsToHtml({}, testFont), "");
}

TEST(RecordsToHtml, FragmentKeepsStylesBreaksAndEscapes) {
  const auto fragmentOf = [](const std::vector<QOutChar>& records) {
    const std::string html = RecordsToHtml(records, testFont);
    const auto offsets = htmlOffsets(html);
    return html.substr(offsets.at("StartFragment"), offsets.at("EndFragment") - offsets.at("StartFragment"));
  };
  struct Case {
    const char* name;
    std::vector<QOutChar> records;
    std::string expected;
  } cases[] = {
      {"reserved characters and code page 1252",
       {styled('<', 0, 10, 0), styled('&', 0, 10, 0), styled('"', 0, 10, 0), styled('>', 0, 10, 0),
        styled('\'', 0, 10, 0), styled(0xE9, 0, 10, 0), styled(0x80, 0, 10, 0), styled(0x93, 0, 10, 0)},
       "<span style=\"font-family:'Arial';font-size:10pt;color:#000000\">&lt;&amp;&quot;&gt;'\xC3\xA9\xE2\x82\xAC"
       "\xE2\x80\x9C</span>"},
      // Bold italic underline by the font, the half-point size codes, and a colour that differs
      // only in low bits staying in its run.
      {"styles",
       {styled('b', 4, 1, 0xFF0000), styled('c', 4, 1, 0xF70A05), styled('i', 6, 2, 0xFF0000),
        styled('u', 1, 2, 0xFF0000)},
       "<span style=\"font-family:'Arial';font-size:7.5pt;color:#FF0000;font-weight:bold\">bc</span>"
       "<span style=\"font-family:'MS Sans Serif';font-size:10.5pt;color:#FF0000;font-style:italic\">i</span>"
       "<span style=\"font-family:'Arial';font-size:10.5pt;color:#FF0000;text-decoration:underline\">u</span>"},
      // Breaks as <br>, the indentation and a run of blanks kept with &nbsp;.
      {"rows and blanks",
       {lineStart(0), styled('a', 0, 10, 0), blank(), styled('b', 0, 10, 0), blank(), blank(), styled('c', 0, 10, 0),
        lineEnd(0), lineStart(2), blank(), styled('d', 0, 10, 0), lineEnd(2)},
       "<span style=\"font-family:'Arial';font-size:10pt;color:#000000\">a b &nbsp;c<br>\r\n<br>\r\n&nbsp;d</span>"},
  };
  for (const Case& c : cases) EXPECT_EQ(fragmentOf(c.records), c.expected) << c.name;
}

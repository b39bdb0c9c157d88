/*
 * Checks sfntFamilyName against small tables built in memory and one installed font. nameTable
 * lays out a header, the records and their strings from a list of Name entries; the tests then
 * vary which records exist, or overwrite and cut bytes at known positions, and compare the name
 * that comes back.
 */
#include "capture/patterns/font_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/patterns/font_ligatures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Name {
  std::uint16_t platform, encoding, language, id;
  std::u16string text;  // written in UTF-16 for platforms 0 and 3, in single bytes for 1
};

void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

// Strings are gathered apart while the records are written, because record offsets count from the
// start of the string storage, which begins at 6 + 12 * names.size().
Bytes nameTable(const std::vector<Name>& names) {
  Bytes strings;
  Bytes table;
  put16(table, 0);
  put16(table, std::uint32_t(names.size()));
  put16(table, std::uint32_t(6 + 12 * names.size()));
  for (const Name& n : names) {
    const std::size_t offset = strings.size();
    for (char16_t c : n.text) {
      if (n.platform == 1)
        strings.push_back(std::uint8_t(c));
      else
        put16(strings, c);
    }
    for (std::uint32_t v : {std::uint32_t(n.platform), std::uint32_t(n.encoding), std::uint32_t(n.language),
                            std::uint32_t(n.id), std::uint32_t(strings.size() - offset), std::uint32_t(offset)})
      put16(table, v);
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

// In the first case German is taken at rank 2 and then replaced by English at rank 1; ID 16 is not
// reached, as the ID 1 pass already has a name.
TEST(SfntFamilyName, PrefersTheLegacyFamilyOfWindowsRecordsInEnglish) {
  struct Case {
    const char* what;
    std::vector<Name> names;
    const char* family;
  } cases[] = {
      {"Windows English over Macintosh and German",
       {{1, 0, 0, 1, u"Mac Name"}, {3, 1, 0x407, 1, u"Deutsch"}, {3, 1, 0x409, 1, u"Segoe UI Semibold"},
        {3, 1, 0x409, 16, u"Segoe UI"}},
       "Segoe UI Semibold"},
      {"the typographic family when there is no legacy one", {{3, 1, 0x409, 16, u"Typo"}}, "Typo"},
      {"another language when English is missing", {{3, 1, 0x407, 1, u"Deutsch"}}, "Deutsch"},
      {"Unicode platform before Macintosh", {{1, 0, 0, 1, u"Mac"}, {0, 3, 0, 1, u"Uni"}}, "Uni"},
      {"Macintosh Roman alone", {{1, 0, 0, 1, u"Mac"}}, "Mac"},
      {"Latin-1 letters fit a LOGFONT", {{3, 1, 0x409, 1, u"Caf\u00e9"}}, "Caf\xe9"},
      {"a name a LOGFONT cannot hold gives way", {{3, 1, 0x409, 1, u"\u041c\u043e\u0439"}, {1, 0, 0, 1, u"Moi"}}, "Moi"},
      {"other platforms and names are not families", {{2, 0, 0, 1, u"ISO"}, {3, 1, 0x409, 4, u"Full Name"}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sfntFamilyName(nameTable(c.names)), c.family) << c.what;
}

TEST(SfntFamilyName, DamagedTablesGiveWhatLiesInside) {
  Bytes table = nameTable({{3, 1, 0x409, 1, u"Tahoma"}, {1, 0, 0, 1, u"Mac"}});
  // Five bytes hold the count but only half of the string storage offset.
  EXPECT_EQ(sfntFamilyName(Bytes(table.begin(), table.begin() + 5)), "");
  // The Windows record's text points past the end: the Macintosh one serves.
  Bytes outside = table;
  // High byte of the first record's offset field: the text would start at 30 + 0x7F00 in a table
  // of 45 bytes.
  outside[6 + 10] = 0x7F;
  EXPECT_EQ(sfntFamilyName(outside), "Mac");
  // A count larger than the records there are.
  Bytes counted = table;
  // Record 2 is then read from Tahoma's own text, giving platform 0x54, which has no rank; record
  // 3 starts at 42, runs out at 45 and ends the walk.
  counted[3] = 200;
  EXPECT_EQ(sfntFamilyName(counted), "Tahoma");
  // The Windows record already holds rank 1, so the Macintosh text is not even looked at.
  EXPECT_EQ(sfntFamilyName(Bytes(table.begin(), table.end() - 3)), "Tahoma");  // Mac text cut short
}

TEST(SfntFamilyName, InstalledFacesNameThemselves) {
  const std::filesystem::path file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not installed";
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(sfntFamilyName(sfntTable(font, sfntTag("name"))), "DejaVu Sans");
}

}  // namespace

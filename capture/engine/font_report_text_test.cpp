/*
 * Checks the report's exact text for a table of two fonts, first without aliases and then with
 * two.
 */
#include "capture/engine/font_report_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FontReportText, ListsEveryFontNumberThenTheAliases) {
  QFontTable table;
  QFontRecord tahoma, underlined;
  tahoma.desc.logFont.setFace("Tahoma");
  // Copying the record leaves the underline as the only difference, so the second name must come
  // out as Tahoma Underlined.
  underlined = tahoma;
  underlined.desc.logFont.underline = 1;
  table.add(tahoma);
  table.add(underlined);
  table.pad();
  const std::string head =
      "Font Pattern Database Report\r\nWindows: Windows NT 6.01 build 7601 \r\nFile: C:\\Q-Let.Pat\r\n"
      "File Length: 1234 bytes\r\nNumber of Fonts: 2\r\n\r\n0: Tahoma\r\n1: Tahoma Underlined\r\n";
  EXPECT_EQ(fontReportText("Windows NT 6.01 build 7601 ", "C:\\Q-Let.Pat", 1234, table, {}), head);
  // The aliases are appended, with the head unchanged.
  EXPECT_EQ(fontReportText("Windows NT 6.01 build 7601 ", "C:\\Q-Let.Pat", 1234, table,
                           {{"MS Shell Dlg", "Tahoma"}, {"Microsoft Sans Serif", "Liberation Sans"}}),
            head + "\r\nAliases:\r\nMS Shell Dlg is drawn as Tahoma\r\nMicrosoft Sans Serif is drawn as Liberation Sans\r\n");
}

}  // namespace

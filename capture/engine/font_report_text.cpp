/*
 * Builds the report as one string in memory: a header, a line for each font record, then the
 * aliases.
 */
#include "capture/engine/font_report_text.h"

#include "capture/general/format.h"

std::string fontReportText(const std::string& windowsVersion, const std::string& databasePath, long fileLength,
                           const QFontTable& fonts, const std::vector<FaceAlias>& aliases) {
  std::string text = qlet::Format(
      "Font Pattern Database Report\r\nWindows: %s\r\nFile: %s\r\nFile Length: %d bytes\r\nNumber of Fonts: "
      "%d\r\n\r\n",
      windowsVersion, databasePath, fileLength, long(fonts.count()));
  for (std::size_t n = 0; n < fonts.count(); ++n)
    text += qlet::Format("%d: %s\r\n", long(n), fonts.record(n).desc.name());
  // The heading needs this test, while the loop below adds nothing by itself for an empty list.
  if (!aliases.empty()) text += "\r\nAliases:\r\n";
  for (const FaceAlias& alias : aliases) text += qlet::Format("%s is drawn as %s\r\n", alias.asked, alias.drawn);
  return text;
}

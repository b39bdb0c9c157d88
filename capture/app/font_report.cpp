/*
 * Builds the report in memory from the values passed in, the header first and then one line per
 * font, without touching the engine or a file.
 */
#include "capture/app/font_report.h"

#include "capture/general/format.h"

namespace qlet::app {

std::string FontReportText(const std::string& windowsVersion, const std::string& databasePath, long fileLength,
                           const QFontTable& fonts) {
  std::string text = Format(
      "Font Pattern Database Report\r\nWindows: %s\r\nFile: %s\r\nFile Length: %d bytes\r\nNumber of Fonts: "
      "%d\r\n\r\n",
      windowsVersion, databasePath, fileLength, long(fonts.count()));
  // Numbers start at 0, so the last line shows the count less one.
  for (std::size_t n = 0; n < fonts.count(); ++n) text += Format("%d: %s\r\n", long(n), fonts.record(n).desc.name());
  return text;
}

}  // namespace qlet::app

// qlet report: the font report of the loaded pattern database: a header and one line per
// font number.
#include <cstdio>
#include <string>

#include "capture/general/format.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/engine_tool.h"
#include "tools/qlet/platform_choice.h"

// Bad arguments give 2 and a database that does not load gives 1; the helpers have printed the
// reason by then.
int runReport(CommandArgs args) {
  EngineTool tool;
  if (!openEngineTool("report", args, qletProgramPath, tool)) return 2;
  if (!loadDatabase("report", tool)) return 1;
  const QPatBase& db = tool.engine->database();
  const QFontTable& fonts = db.fontTable();
  std::string text = qlet::Format(
      "Font Pattern Database Report\r\nWindows: %s\r\nFile: %s\r\nFile Length: %d bytes\r\nNumber of Fonts: "
      "%d\r\n\r\n",
      qlet::MakeToolSystemHost()->systemVersion(), tool.database, long(db.fileLength()), long(fonts.count()));
  for (std::size_t n = 0; n < fonts.count(); ++n)
    text += qlet::Format("%d: %s\r\n", long(n), fonts.record(n).desc.name());
  // Written by length, so a percent sign in a font name is not taken as a format.
  std::fwrite(text.data(), 1, text.size(), stdout);
  tool.engine->setLevel(QKle::kEmpty);
  return 0;
}

// qlet report: the font report of the loaded pattern database: a header, one line per font
// number, and the face drawn for each alias of the filter.
#include <cstdio>
#include <string>

#include "capture/engine/font_report_text.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/engine_tool.h"
#include "tools/qlet/platform_choice.h"

int runReport(CommandArgs args) {
  EngineTool tool;
  if (!openEngineTool("report", args, qletProgramPath, tool)) return 2;
  if (!loadDatabase("report", tool)) return 1;
  const std::string text =
      fontReportText(qlet::MakeToolSystemHost()->systemVersion(), tool.database, tool.engine->databaseFileLength(),
                     tool.engine->fontTable(), filterAliases(tool.engine->fonts(), tool.engine->filter()));
  std::fwrite(text.data(), 1, text.size(), stdout);
  tool.engine->setLevel(QKle::kEmpty);
  return 0;
}

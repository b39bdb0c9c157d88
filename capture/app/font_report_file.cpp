#include <windows.h>

#include <fstream>

#include "capture/app/font_report.h"
#include "capture/app/system_paths.h"
#include "capture/engine/font_report_text.h"
#include "capture/engine/qkle.h"
#include "capture/general/app_error.h"
#include "capture/general/file_errors.h"
#include "common/files/replace_file.h"

namespace qlet::app {
namespace {

long fileLength(const std::string& path) {
  // Opened at its end, the file reports its length as the first position.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) FileErrors(path).Raise(file_error::kNotFound);
  return long(file.tellg());
}

}  // namespace

std::string WriteFontReport(QKle& engine, const std::string& windowsVersion) {
  QLET_ASSERT(engine.level() == QKle::kLoaded);
  const std::string text = fontReportText(windowsVersion, engine.databasePath(), fileLength(engine.databasePath()),
                                          engine.fontTable(), filterAliases(engine.fonts(), engine.filter()));
  const std::string path = TemporaryDirectory() + "Q-Let Font Report.txt";
  const files::ReplaceResult written = files::replaceFileContent(files::pathFromNative(path), text);
  if (!written)
    FileErrors(path).Raise(written.failed == files::ReplaceStep::kWrite ? file_error::kDiskFull
                                                                        : file_error::kCreate);
  return path;
}

}  // namespace qlet::app

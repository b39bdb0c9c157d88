// qlet build: builds the pattern database from the installed fonts that the settings
// file's "Recognition" section chooses, printing the progress; Ctrl-C cancels at the next
// progress step and leaves the previous database as it was. --dpi N draws the patterns for a
// display at N dpi instead of this one's.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/patterns/db_build.h"
#include "capture/engine/engine_settings.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/dpi_option.h"
#include "tools/qlet/engine_tool.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
  interrupted = 1;
}

}  // namespace

int runBuild(CommandArgs args) {
  int dpi = 0;
  std::vector<char*> toolArgs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::string(args[i]) != "--dpi") {
      toolArgs.push_back(args[i]);
    } else if (i + 1 >= args.size() || !(dpi = dpiFromText(args[++i]))) {
      std::fprintf(stderr, "qlet build: %s\nusage: qlet build [--ini FILE] [--db FILE] [--dpi N]\n",
                   kDpiOptionRange);
      return 2;
    }
  }
  EngineTool tool;
  if (!openEngineTool("build", toolArgs, qletProgramPath, tool)) return 2;
  tool.engine->setBuildLogPixels(dpi);
  interrupted = 0;
  const auto previous = std::signal(SIGINT, onInterrupt);
  const QKle::BuildProcedure build = [&](QKle& engine) {
    buildDatabase(
        engine.fonts(), engine.databasePath(), engine.filter(), settingsReader(),
        [](const std::string& text) {
          std::printf("%s\n", text.c_str());
          std::fflush(stdout);
          return !interrupted;
        },
        [&] {
          engine.setLevel(QKle::kLoaded);
          return engine.level() == QKle::kLoaded;
        });
  };
  const bool loaded = tool.engine->rebuild(build, false);
  std::signal(SIGINT, previous);
  if (loaded)
    std::printf("%s: %zu font numbers at %d dpi\n", tool.database.c_str(),
                tool.engine->fontTable().count(), tool.engine->databaseLogPixels());
  tool.engine->setLevel(QKle::kEmpty);
  return loaded ? 0 : 1;
}

// qlet build: builds the pattern database from the installed fonts that the settings
// file's "Recognition" section chooses, printing the progress; Ctrl-C cancels at the next
// progress step and leaves the previous database as it was.
#include <csignal>
#include <cstdio>

#include "capture/patterns/db_build.h"
#include "capture/engine/engine_settings.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/engine_tool.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
  interrupted = 1;
}

}  // namespace

int runBuild(CommandArgs args) {
  EngineTool tool;
  if (!openEngineTool("build", args, qletProgramPath, tool)) return 2;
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
    std::printf("%s: %zu font numbers\n", tool.database.c_str(), tool.engine->database().fontTable().count());
  tool.engine->setLevel(QKle::kEmpty);
  return loaded ? 0 : 1;
}

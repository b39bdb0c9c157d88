#pragma once

// What qlet build and qlet report share: the settings file and database path of the tool,
// and an engine facade that prints its errors.
#include <memory>
#include <string>
#include <vector>

#include "capture/general/profile_backend.h"
#include "capture/engine/qkle.h"
#include "tools/qlet/commands.h"

struct EngineTool {
  EngineTool() = default;
  EngineTool(const EngineTool&) = delete;
  EngineTool& operator=(const EngineTool&) = delete;
  // Ends the engine, then writes the timing report ("Log|Timing" at Summary) and the
  // allocation summary ("Log|Memory Allocation" at Summary) and closes the log while the
  // settings are still there.
  ~EngineTool();

  std::string ini;       // absolute path of the settings file
  std::string database;  // path of the pattern database
  std::unique_ptr<qlet::ProfileBackend> backend;
  std::unique_ptr<QKle> engine;
  int errors = 0;
};

// Parses [--ini FILE] [--db FILE] (defaults: qlet.Ini and qlet.Pat beside the program),
// points the settings store at the file, starts the performance timers when "Log|Timing"
// asks for them and names the engine. Returns false (after printing the usage) on bad
// arguments.
bool openEngineTool(const char* command, CommandArgs args, const char* programPath, EngineTool& tool);
// For the commands that take more than the engine's switches: when args[i] is --db or --ini
// with its value, appends both to `engineArgs` (for openEngineTool), steps i onto the value and
// returns true.
bool takeEngineSwitch(CommandArgs args, std::size_t& i, std::vector<char*>& engineArgs);
// Brings the engine to level 5; when no database loads, says so (unless the engine already
// showed its error) and returns false.
bool loadDatabase(const char* command, EngineTool& tool);
// The text of an error caught by the engine or the tool.
std::string errorText(std::exception_ptr error);

/*
 * Sets up and takes down the engine for commands that work with the pattern database.
 * openEngineTool settles the two paths, installs the settings backend and then creates the engine;
 * loadDatabase raises it to the loaded level, and the destructor ends it before the settings go.
 * Errors reach a callback that prints and counts them in the shared EngineTool, and loadDatabase
 * reads that count so as not to report a failure twice.
 */
#include "tools/qlet/engine_tool.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "capture/general/allocation.h"
#include "capture/general/app_error.h"
#include "capture/general/log.h"
#include "capture/general/perf_timer.h"
#include "capture/general/settings.h"
#include "capture/engine/engine_settings.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/platform_choice.h"

// Rethrows to get the type back. `error` must not be null, which rethrow_exception does not allow.
std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const qlet::AppError& e) {
    return e.text();
  } catch (const FontSystemError& e) {
    return e.text;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

EngineTool::~EngineTool() {
  // The engine goes first, while the log and the settings are still in place.
  engine.reset();
  // Without a backend openEngineTool never reached the settings, so there is nothing to write or
  // unhook.
  if (!backend) return;
  try {
    qlet::WriteTimingReport();
    qlet::WriteAllocationSummary();
    qlet::CloseLog();
  } catch (const qlet::AppError& e) {
    // Reported here because an exception must not leave a destructor.
    std::fprintf(stderr, "qlet: %s\n", e.text().c_str());
  }
  // The backend itself is freed after this body, as a member, so the global pointer to it has to
  // be cleared now.
  qlet::SetProfileBackend(nullptr);
}

bool openEngineTool(const char* command, CommandArgs args, const char* programPath, EngineTool& tool) {
  namespace fs = std::filesystem;
  const fs::path home = fs::absolute(fs::path(programPath)).parent_path();
  tool.ini = (home / "qlet.Ini").string();
  tool.database = (home / "qlet.Pat").string();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if ((arg == "--ini" || arg == "--db") && i + 1 < args.size()) {
      (arg == "--ini" ? tool.ini : tool.database) = fs::absolute(args[++i]).string();
    } else {
      std::fprintf(stderr, "usage: qlet %s [--ini FILE] [--db FILE]\n", command);
      return false;
    }
  }
  tool.backend = qlet::MakeToolProfileBackend("");
  qlet::SetProfileBackend(tool.backend.get());
  // The base is a pattern with a %s still to be filled, so a percent sign in the path must be
  // escaped.
  qlet::PushBase("|" + qlet::escapePercent(tool.ini) + "|%s");
  qlet::StartTiming();
  // The callback keeps a reference to `tool` and the `command` pointer; both must outlive the
  // engine.
  tool.engine = std::make_unique<QKle>(engineEnvironment([&tool, command](std::exception_ptr error) {
    ++tool.errors;
    std::fprintf(stderr, "qlet %s: %s\n", command, errorText(error).c_str());
  }));
  tool.engine->setPaths(tool.database, "Recognition");
  return true;
}

// On false, `i` and `engineArgs` are unchanged and the caller can try its own options.
bool takeEngineSwitch(CommandArgs args, std::size_t& i, std::vector<char*>& engineArgs) {
  const std::string_view arg = args[i];
  if ((arg != "--db" && arg != "--ini") || i + 1 >= args.size()) return false;
  engineArgs.push_back(args[i]);
  engineArgs.push_back(args[++i]);
  return true;
}

bool loadDatabase(const char* command, EngineTool& tool) {
  tool.engine->setLevel(QKle::kLoaded);
  if (tool.engine->level() == QKle::kLoaded) return true;
  if (!tool.errors)
    std::fprintf(stderr, "qlet %s: there is no font database at %s; 'qlet build' makes one\n", command,
                 tool.database.c_str());
  return false;
}

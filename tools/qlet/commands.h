#pragma once

// The qlet subcommands. Each takes the arguments after its own name and returns the
// process exit code: 0 on success, 1 on a failure it has reported, 2 on bad usage.
// One file a command (cmd_NAME.cpp); main.cpp lists them in its command table.
#include <span>

using CommandArgs = std::span<char* const>;

// The program's own path (argv[0]): the tool's settings file and database lie beside it.
extern const char* qletProgramPath;

int runConvert(CommandArgs args);  // cmd_convert.cpp
int runZones(CommandArgs args);    // cmd_zones.cpp
int runLines(CommandArgs args);    // cmd_lines.cpp
// qlet config [--ini FILE] [--windir DIR] get PATH | set PATH VALUE | int PATH DEFAULT
int runConfig(CommandArgs args);
int runRender(CommandArgs args);  // cmd_render.cpp
int runBuild(CommandArgs args);   // cmd_build.cpp
int runReport(CommandArgs args);  // cmd_report.cpp
int runRecognize(CommandArgs args);  // cmd_recognize.cpp
int runFind(CommandArgs args);       // cmd_find.cpp

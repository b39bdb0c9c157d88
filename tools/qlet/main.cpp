// qlet: the capture engine from the command line, without the tray program.
#include <cstdio>
#include <string_view>

#include "capture/general/app_error.h"
#include "tools/qlet/commands.h"

namespace {

// One row of the command table, which serves both the dispatch in main and the help text. A null
// `run` marks a row that is only listed.
struct Command {
  std::string_view name;
  // Printed as it stands, so longer entries carry their own line breaks and indentation.
  std::string_view usage;  // arguments and one line of help
  int (*run)(CommandArgs args);
};

// Add a command: declare its run function in commands.h, give it a line here.
constexpr Command kCommands[] = {
    {"help", "                 show this text", nullptr},
    {"convert", "IN OUT        BMP or PNG to BMP or GIF, by the extension of OUT", runConvert},
    {"zones", "IMAGE [--picture] [--black]  the colour zones of a picture, as the scanner completes them",
     runZones},
    {"lines", "IMAGE [--picture]  the text lines that the line stage finds in a picture", runLines},
    {"config",
     "[--ini FILE] get PATH | set PATH VALUE | int PATH DEFAULT\n"
     "                         read or write a setting through the settings store",
     runConfig},
    {"render",
     "--font FACE --size CODE [--bold] [--italic] [--underline] [--color RRGGBB]\n"
     "         [--background RRGGBB] [--dpi N] TEXT... -o OUT.bmp   draw text lines into a BMP",
     &runRender},
    {"build", "[--ini FILE] [--db FILE] [--dpi N]  build the pattern database from the installed fonts",
     &runBuild},
    {"report", "[--ini FILE] [--db FILE]  the font report of the pattern database", &runReport},
    {"recognize",
     "IMAGE|FOLDER... [--db FILE] [--ini FILE] [--format text|rtf|records|lines|tsv|hocr|json]\n"
     "                         the text of BMP or PNG pictures; tsv, hocr and json: the words with\n"
     "                         their boxes, faces, sizes and colours, e.g. --format tsv",
     &runRecognize},
    {"find",
     "WORDS IMAGE... [--ignore-case] [--db FILE] [--ini FILE]\n"
     "                         where the words stand: IMAGE LEFT TOP WIDTH HEIGHT a line, e.g.\n"
     "                         qlet find \"Save as\" shot.png; status 0 found, 1 not, 2 error",
     &runFind},
};

// The caller picks the stream: stdout when help was asked for, stderr when the command is missing.
void printUsage(std::FILE* out) {
  std::fputs(
      "usage: qlet COMMAND [ARGS...]\n"
      "\n"
      "The text-capture engine from the command line.\n"
      "\n"
      "commands:\n",
      out);
  // The rows appear in table order. A string_view need not end in a zero, hence the explicit
  // lengths.
  for (const Command& command : kCommands)
    std::fprintf(out, "  %.*s %.*s\n", int(command.name.size()), command.name.data(),
                 int(command.usage.size()), command.usage.data());
}

}  // namespace

// The fallback for a start without argv[0]. main sets it before any command runs, because
// openEngineTool derives the folder of the settings file and database from it.
const char* qletProgramPath = "qlet";

// Finds the command by name and returns its exit code unchanged.
int main(int argc, char** argv) {
  if (argc > 0 && argv[0]) qletProgramPath = argv[0];
  if (argc < 2) {
    std::fputs("qlet: no command given\n\n", stderr);
    printUsage(stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  // Answered before the table is searched, since the "help" row has no function to call.
  if (name == "help" || name == "--help" || name == "-h") {
    printUsage(stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    // Names must match exactly, and a row without a function is passed over.
    if (command.name != name || !command.run) continue;
    try {
      // Drops the program and command names: for "qlet report --db x" argc is 4 and the command
      // gets 2 arguments.
      return command.run(CommandArgs(argv + 2, argc - 2));
    } catch (const qlet::AppError& error) {  // "Not enough memory", an engine assertion
      // Only qlet::AppError becomes a message and exit code 1 here. A command has to catch other
      // types itself, as runRender does with FontSystemError.
      std::fprintf(stderr, "qlet %.*s: %s\n", int(name.size()), name.data(), error.text().c_str());
      return 1;
    }
  }
  // Reached only when no row matched, as a command that was run has already returned.
  std::fprintf(stderr, "qlet: unknown command '%s'; 'qlet --help' lists the commands\n", argv[1]);
  return 2;
}

// qlet: the capture engine from the command line, without the tray program.
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char kUsage[] =
    "usage: qlet COMMAND [ARGS...]\n"
    "\n"
    "The text-capture engine from the command line.\n"
    "\n"
    "commands:\n"
    "  help, --help     show this text\n"
    "\n"
    "Commands for settings, pattern databases and recognition are added as the engine grows.\n";

int usageError(const char* what) {
  std::fprintf(stderr, "qlet: %s\n\n%s", what, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usageError("no command given");
  const std::string_view command = argv[1];
  if (command == "help" || command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fprintf(stderr, "qlet: unknown command '%s'\n", argv[1]);
  return 2;
}

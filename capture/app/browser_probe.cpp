// Stands in for the web browser in the program's tests: appends its command line (after the
// program name) as one line to browser_probe.txt beside itself, and ends.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/win32/command_line.h"

int main() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file = path;
  file = file.substr(0, file.rfind('\\') + 1) + "browser_probe.txt";
  const std::string arguments = win32::ArgumentsAfterProgramName(GetCommandLineA());
  if (FILE* out = std::fopen(file.c_str(), "ab")) {
    std::fprintf(out, "%s\n", arguments.c_str());
    std::fclose(out);
  }
  return 0;
}

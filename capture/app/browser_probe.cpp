// Stands in for the web browser in the program's tests: appends its command line (after the
// program name) as one line to browser_probe.txt beside itself, and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file = path;
  file = file.substr(0, file.rfind('\\') + 1) + "browser_probe.txt";
  std::string line = GetCommandLineA();
  // Skip the program's own name, quoted or not.
  std::size_t at = 0;
  if (!line.empty() && line[0] == '"') {
    at = line.find('"', 1);
    at = at == std::string::npos ? line.size() : at + 1;
  } else {
    at = line.find(' ');
    if (at == std::string::npos) at = line.size();
  }
  while (at < line.size() && line[at] == ' ') ++at;
  if (FILE* out = std::fopen(file.c_str(), "ab")) {
    std::fprintf(out, "%s\n", line.c_str() + at);
    std::fclose(out);
  }
  return 0;
}

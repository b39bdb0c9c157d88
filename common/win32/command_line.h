#pragma once

// What follows the program's own name on a command line ("prog.exe a b" or "\"C:\x y\prog.exe\" a
// b" give "a b"), with the blanks before it skipped.
#include <string>
#include <string_view>

namespace win32 {

inline std::string ArgumentsAfterProgramName(std::string_view line) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == '"') {
    at = line.find('"', 1);
    at = at == std::string_view::npos ? line.size() : at + 1;
  } else {
    at = line.find_first_of(" \t");
    if (at == std::string_view::npos) at = line.size();
  }
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return std::string(line.substr(at));
}

}  // namespace win32

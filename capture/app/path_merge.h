#pragma once

// Paths made from the program's own path, component by component ("C:\Q-Let\Q-Let.exe" with
// ".Ini" is "C:\Q-Let\Q-Let.Ini").
#include <string>
#include <string_view>

namespace qlet {

// A Windows path in its four components; `directory` keeps its final separator and
// `extension` its dot ("C:", "\Q-Let\", "Q-Let", ".exe").
struct PathParts {
  std::string drive, directory, name, extension;
};
PathParts SplitPath(std::string_view path);

// Replaces each component of `base` by the same component of `over` where that is not empty;
// drive and directory go together (both taken from `over` when either is given there). A
// component of `over` that is "|" (a directory "|\" or "|/", an extension ".|") empties it:
// "|/" drops drive and directory, "|.|" name and extension. A result of 520 characters or
// more is an internal error.
std::string PathMerge(std::string_view base, std::string_view over);

}  // namespace qlet

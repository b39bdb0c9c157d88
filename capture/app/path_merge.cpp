/*
 * Splits paths into drive, directory, name and extension and merges two of them part by part, with
 * "|" in the second path marking a part to be emptied.
 */
#include "capture/app/path_merge.h"

#include "capture/general/app_error.h"

namespace qlet {
namespace {

constexpr std::size_t kMaxPath = 520;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// "|" stands for "this component empty".
bool isEmptyMark(std::string_view component) {
  if (component == "|") return true;
  return component.size() == 2 && component[0] == '|' && (isSeparator(component[1]) || component[1] == '|');
}

bool isEmptyExtension(std::string_view extension) {
  return extension == ".|";
}

}  // namespace

// The directory is cut off first, so a dot in a folder name never starts an extension. ".Ini"
// alone gives an empty name and the extension ".Ini", which is why PathMerge can replace just the
// extension.
PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (isSeparator(path[i])) nameStart = i + 1;
  parts.directory = path.substr(0, nameStart);
  const std::string_view file = path.substr(nameStart);
  const std::size_t dot = file.rfind('.');
  parts.name = file.substr(0, dot == std::string_view::npos ? file.size() : dot);
  parts.extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  return parts;
}

std::string PathMerge(std::string_view base, std::string_view over) {
  PathParts result = SplitPath(base);
  const PathParts with = SplitPath(over);
  // With "E:" the directory given is empty and still replaces the old one: C:\Q-Let\Q-Let.exe
  // becomes E:Q-Let.exe.
  if (!with.drive.empty() || !with.directory.empty()) {
    result.drive = isEmptyMark(with.drive) ? std::string() : with.drive;
    result.directory = isEmptyMark(with.directory) ? std::string() : with.directory;
  }
  // "|.|" splits into the name "|" and the extension ".|", so both are emptied.
  if (!with.name.empty()) result.name = isEmptyMark(with.name) ? std::string() : with.name;
  if (!with.extension.empty()) result.extension = isEmptyExtension(with.extension) ? std::string() : with.extension;
  std::string joined = result.drive + result.directory + result.name + result.extension;
  QLET_ASSERT(joined.size() < kMaxPath);
  return joined;
}

}  // namespace qlet

/*
 * Turns the text of an installation log into a RemovalPlan, and writes single log lines in the
 * same format. ReadInstallLog walks the text once: it cuts and folds a line, classifies it by
 * kLogMarkers, then lets IsSafeFilePath or IsSafeKeyPath judge the operand before planning it;
 * value names are taken as they are. Those checks share components() for splitting and
 * comparable() for matching paths. The code works on strings alone and asks neither the disk nor
 * the registry, so a path need not exist to be planned.
 */
#include "common/install/install_log.h"

#include <algorithm>
#include <array>

namespace qlet::install {
namespace {

struct MarkerText {
  LogMarker marker;
  std::string_view text;
};
// The order is part of the format, since the reader takes the first row whose text occurs in the
// line. The blank that ends a text belongs to the marker, so the operand starts right behind it.
// Every LogMarker needs a row, because InstallLogLine uses its search result without testing it.
constexpr std::array<MarkerText, 7> kLogMarkers = {{
    {LogMarker::FileCopy, "File Copy: "},
    {LogMarker::FileOverwrite, "File Overwrite: "},
    {LogMarker::ShellLink, "Shell Link: "},
    {LogMarker::FileTree, "File Tree: "},
    {LogMarker::MadeDir, "Made Dir: "},
    {LogMarker::RegKey, "RegDB Key: "},
    {LogMarker::RegName, "RegDB Name: "},
}};

// Folds A to Z only, whatever the locale; other bytes stay as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The path without trailing backslashes, lower-cased: "C:\Windows\" and "c:\windows" meet.
std::string comparable(std::string_view path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  std::string out = lower(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // The <= lets a trailing separator yield a last empty part: "a\" gives "a" and "". IsSafeKeyPath
  // needs that part to refuse "Software\".
  while (at <= path.size()) {
    const std::size_t next = path.find_first_of("\\/", at);
    parts.push_back(path.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  return parts;
}

bool hasDotDot(std::string_view path) {
  const auto parts = components(path);
  return std::any_of(parts.begin(), parts.end(), [](std::string_view part) {
    // ".." and its disguises (trailing dots and blanks are dropped by the file system).
    return part.size() >= 2 && part.find_first_not_of(". ") == std::string_view::npos;
  });
}

// "C:\x..." (drive, colon, backslash) or "\\server\share\x...".
bool isAbsolute(std::string_view path) {
  // The separator after the colon is required, since "C:x" is relative to the drive's current
  // directory. The | 0x20 folds the letter's case.
  if (path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
      (path[2] == '\\' || path[2] == '/'))
    return true;
  if (path.size() >= 5 && (path.substr(0, 2) == "\\\\" || path.substr(0, 2) == "//")) {
    const auto parts = components(path.substr(2));
    return parts.size() >= 3 && !parts[0].empty() && !parts[1].empty();  // server, share, something
  }
  return false;
}

bool isDriveRoot(std::string_view path) {
  // comparable() has already cut "C:\" to "c:" and turned "//server/share/" into "\\server\share",
  // so the tests below meet one spelling of each.
  const std::string c = comparable(path);
  if (c.size() <= 3 && c.size() >= 2 && c[1] == ':') return true;  // "c:" or "c:\"
  if (c.substr(0, 2) == "\\\\") {
    const auto parts = components(std::string_view(c).substr(2));
    return parts.size() <= 2 || (parts.size() == 3 && parts[2].empty());  // \\server\share
  }
  return false;
}

// Matches the protected directories themselves, not what lies in them: "c:/windows/" is caught,
// "C:\Windows\Q-Let.Ini" is not.
bool isProtected(std::string_view path, const ProtectedPlaces& places) {
  const std::string c = comparable(path);
  for (const std::string& place : {places.windowsDirectory, places.systemDirectory})
    if (!place.empty() && c == comparable(place)) return true;
  return false;
}

std::string_view withoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string InstallLogLine(LogMarker marker, std::string_view operand) {
  const auto entry = std::find_if(kLogMarkers.begin(), kLogMarkers.end(),
                                  [marker](const MarkerText& m) { return m.marker == marker; });
  std::string line(entry->text);
  for (char c : operand) {
    line += c;
    if (c == '\\') line += '\\';
  }
  return line + "\r\n";
}

// Wildcards are refused because a File step stands for one file; for a FileTree line only the
// directory part is passed here.
bool IsSafeFilePath(std::string_view path, const ProtectedPlaces& places) {
  return isAbsolute(path) && !hasDotDot(path) && !isDriveRoot(path) && !isProtected(path, places) &&
         path.find_first_of("*?") == std::string_view::npos;
}

bool IsSafeKeyPath(std::string_view key) {
  const auto parts = components(key);
  if (parts.size() < 2) return false;  // a top-level key such as "Software"
  return std::none_of(parts.begin(), parts.end(), [](std::string_view part) {
    return part.empty() || part == "." || part == "..";
  });
}

RemovalPlan ReadInstallLog(std::string_view content, const ProtectedPlaces& places) {
  RemovalPlan plan;
  // Index of the key that the next RegName lines belong to; it carries over from line to line.
  int currentKey = -1;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    std::string_view raw = content.substr(at, end - at);
    // Steps over the whole line before the cut below, so the dropped tail is never visited.
    at = end + 1;
    // Cut before folding, so doubled backslashes count toward the limit and no operand can exceed
    // it.
    raw = raw.substr(0, kMaxLogLine);
    std::string line;
    // A run of backslashes shrinks to one, so lines written with single or doubled ones read
    // alike.
    for (char c : withoutLineEnd(raw))
      if (!(c == '\\' && !line.empty() && line.back() == '\\')) line += c;
    if (line.empty()) continue;
    const MarkerText* found = nullptr;
    std::size_t operandAt = 0;
    for (const MarkerText& m : kLogMarkers) {
      const std::size_t where = line.find(m.text);
      if (where != std::string::npos) {
        found = &m;
        operandAt = where + m.text.size();
        break;
      }
    }
    if (!found) continue;
    const std::string operand = line.substr(operandAt);
    const auto refuse = [&](const char* why) { plan.refused.push_back(std::string(why) + ": " + line); };
    switch (found->marker) {
      case LogMarker::FileCopy:
      case LogMarker::FileOverwrite:
      case LogMarker::ShellLink:
        if (!IsSafeFilePath(operand, places)) {
          refuse("not a file path that may be deleted");
          break;
        }
        plan.steps.push_back({RemovalPlan::Step::Kind::File, operand});
        break;
      case LogMarker::FileTree: {
        // Splits "C:\Q-Let\Help\*.*" into the directory "C:\Q-Let\Help" and the pattern "*.*". For
        // "C:\*.*" the directory is just "C:", which isAbsolute refuses.
        const std::size_t slash = operand.find_last_of('\\');
        const std::string directory = slash == std::string::npos ? "" : operand.substr(0, slash);
        const std::string pattern = slash == std::string::npos ? operand : operand.substr(slash + 1);
        if (directory.empty() || pattern.empty() || !IsSafeFilePath(directory, places) ||
            pattern.find_first_of("/:") != std::string::npos || hasDotDot(pattern)) {
          refuse("not a file pattern in a directory that may be emptied");
          break;
        }
        plan.steps.push_back({RemovalPlan::Step::Kind::Tree, operand});
        break;
      }
      case LogMarker::MadeDir:
        if (!IsSafeFilePath(operand, places)) {
          refuse("not a directory that may be removed");
          break;
        }
        if (plan.directories.size() < kMaxListEntries) plan.directories.push_back(operand);
        break;
      case LogMarker::RegKey: {
        if (!IsSafeKeyPath(operand)) {
          refuse("not a registry key that may be removed");
          currentKey = -1;  // the values that follow belong to no key
          break;
        }
        // The comparison is case-sensitive. A repeated key gives its first index, so later values
        // join the earlier entry.
        const auto same = std::find(plan.keys.begin(), plan.keys.end(), operand);
        if (same != plan.keys.end()) {
          currentKey = int(same - plan.keys.begin());
        } else if (plan.keys.size() < kMaxListEntries) {
          plan.keys.push_back(operand);
          currentKey = int(plan.keys.size()) - 1;
        } else {
          // With the list full, the values that follow must not fall to the key before.
          currentKey = -1;
        }
        break;
      }
      case LogMarker::RegName:
        if (plan.values.size() < kMaxListEntries) plan.values.push_back({operand, currentKey});
        break;
    }
  }
  return plan;
}

}  // namespace qlet::install

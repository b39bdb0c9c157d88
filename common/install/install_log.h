#pragma once

// The installation log "Q-Let.0": the installer (Q-LSetup.exe) writes it, Q-Let's uninstaller
// reads it, and both take the format from here, so that neither links the other. One line per
// thing the installer did. A line's first marker (in LogMarker's order, wherever it stands in
// the line) decides what it means; the operand is the text after the marker. Doubled
// backslashes are folded to one first, and lines are cut at 255 characters (the rest of a
// longer line is dropped, so that it can never be read as a line of its own).
//
// The log is outside input that deletes files and registry keys, so every operand is checked
// before it is planned: files, trees and directories must be absolute paths ("C:\..."; a
// network path cannot survive the folding of doubled backslashes) without ".." components,
// and must not name a drive root or the Windows or system directory; registry keys must have
// a parent key (never a bare top-level key) and no empty or ".." component. A refused line is
// kept with its reason for the trace; the removal goes on with the next line.
#include <string>
#include <string_view>
#include <vector>

namespace qlet::install {

// The directories the log must never remove or delete in.
struct ProtectedPlaces {
  std::string windowsDirectory;  // "C:\Windows"
  std::string systemDirectory;   // "C:\Windows\system32"
};

inline constexpr std::size_t kMaxLogLine = 255;
inline constexpr std::size_t kMaxListEntries = 256;

// What a line says, by its marker ("File Copy: ", "Made Dir: ", ...).
enum class LogMarker { FileCopy, FileOverwrite, ShellLink, FileTree, MadeDir, RegKey, RegName };

// One line as the reader takes it back: the marker, the operand with every backslash doubled,
// CR LF. The length is not checked here: a line longer than kMaxLogLine (doubled backslashes
// count) would be read cut short, so a writer must refuse it before the log is written.
std::string InstallLogLine(LogMarker marker, std::string_view operand);

// What the log asks for, in the order the uninstaller carries it out.
struct RemovalPlan {
  struct Step {
    enum class Kind { File, Tree } kind;
    std::string path;  // a file, or a directory followed by a file pattern
  };
  struct Value {
    std::string name;
    int key;  // index into keys; -1 for a value before the first key (never deleted)
  };
  std::vector<Step> steps;               // files and trees, deleted as the lines are read
  std::vector<std::string> directories;  // removed last-first after the steps
  std::vector<std::string> keys;         // cleaned in list order, each once
  std::vector<Value> values;
  std::vector<std::string> refused;      // "reason: line" for each line refused as unsafe
};

RemovalPlan ReadInstallLog(std::string_view content, const ProtectedPlaces& places);

// The checks of the operands, on their own.
bool IsSafeFilePath(std::string_view path, const ProtectedPlaces& places);
bool IsSafeKeyPath(std::string_view key);

}  // namespace qlet::install

/*
 * Parses the uninstaller's switches and carries out the removal plan that install::ReadInstallLog
 * builds from the log text. RemoveByLog drives the other steps: files and tree matches both end in
 * DeleteLoggedFile, which checks each path itself before deleting; then come the directories, then
 * CleanRegistryKey for each planned key. Messages and traces pass through two wrappers that drop
 * them in quiet mode, so the steps need not test the flag themselves.
 */
#include "capture/app/log_removal.h"

#include "capture/general/format.h"

namespace qlet::app {

UninstallSwitch ParseUninstallSwitch(std::string_view line) {
  if (line.size() < 2 || line[0] != '/') return {};
  // Setting bit 0x20 folds an ASCII capital to its small letter ('U' 0x55 becomes 'u' 0x75); an
  // index past the end gives a null character, which matches no letter.
  const auto lowered = [&](std::size_t i) { return i < line.size() ? char(line[i] | 0x20) : '\0'; };
  if (lowered(1) == 'u') return {UninstallSwitch::Kind::FirstStage, ""};
  // The log path starts at index 4, so "/2u:C:\x.0" yields "C:\x.0" and "/pu:" an empty path;
  // "/2u" is too short and falls through to None.
  if (line.size() >= 4 && line[3] == ':' && lowered(2) == 'u') {
    if (line[1] == '2') return {UninstallSwitch::Kind::SecondStage, std::string(line.substr(4))};
    if (lowered(1) == 'p') return {UninstallSwitch::Kind::QuietSecondStage, std::string(line.substr(4))};
  }
  return {};
}

void LogRemoval::message(std::string_view icon, const std::string& text) {
  if (!quiet_) system_.message(icon, text);
}

void LogRemoval::trace(const std::string& line) {
  if (!quiet_) system_.trace(line);
}

bool LogRemoval::RemoveByLog(const std::string& logPath) {
  const std::optional<std::string> content = system_.readFile(logPath);
  if (!content) {
    message("error", Format("Installation log file %s not found", logPath));
    return false;
  }
  const install::RemovalPlan plan = install::ReadInstallLog(*content, places_);
  for (const std::string& refused : plan.refused) trace("Refused, " + refused);
  for (const install::RemovalPlan::Step& step : plan.steps) {
    if (step.kind == install::RemovalPlan::Step::Kind::File)
      DeleteLoggedFile(step.path);
    else
      DeleteFileTree(step.path);
  }
  // Reverse order takes a directory logged after its parent first, so the parent can be empty when
  // its turn comes.
  for (auto directory = plan.directories.rbegin(); directory != plan.directories.rend(); ++directory) {
    // Only an empty directory goes: whatever the user keeps in it stays.
    if (system_.isEmptyDirectory(*directory) && system_.removeDirectory(*directory))
      trace(Format("DeleteDirectory(%s) -> DONE!", *directory));
    else
      message("warning", Format("Can not remove directory %s", *directory));
  }
  // The index is passed, not the key, because plan.values refer to their key by its position in
  // plan.keys.
  for (std::size_t key = 0; key < plan.keys.size(); ++key) CleanRegistryKey(plan, key);
  message("information", "Program successfully uninstalled.");
  return true;
}

void LogRemoval::DeleteLoggedFile(const std::string& path) {
  if (!install::IsSafeFilePath(path, places_)) {
    trace(Format("Refused, not a file that may be deleted: %s", path));
    return;
  }
  // A path that cannot be opened ends the loop silently. Only error 5 is retried: with
  // kDeleteTries at 50, a file that stays held gets 51 delete calls and 50 waits, then the
  // warning.
  for (int tries = 0; system_.canOpenForReading(path); ++tries) {
    const unsigned error = system_.deleteFile(path);
    if (error == 0) {
      trace(Format("DeleteFile(%s) -> DONE!", path));
      return;
    }
    if (error != 5 || tries >= kDeleteTries) {
      message("warning", Format("Can not delete file %s, error %d", path, int(error)));
      return;
    }
    system_.waitForFile();
    trace(Format("ACCESS_DENIED for %s, sleeeeep for a while...", path));
  }
}

void LogRemoval::DeleteFileTree(const std::string& pattern) {
  const std::vector<std::string> names = system_.findFiles(pattern, install::kMaxListEntries);
  trace(Format("Start delete TREE : %s", pattern));
  const std::string directory = pattern.substr(0, pattern.find_last_of('\\') + 1);
  for (const std::string& name : names) {
    if (name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) continue;
    DeleteLoggedFile(directory + name);  // a subdirectory cannot be opened as a file: it stays
  }
}

void LogRemoval::CleanRegistryKey(const install::RemovalPlan& plan, std::size_t keyIndex) {
  const std::string& key = plan.keys[keyIndex];
  const std::size_t slash = key.find_last_of('\\');
  if (slash == std::string::npos) return;  // never planned: the log reader refuses such keys
  const std::string parent = key.substr(0, slash), last = key.substr(slash + 1);
  for (bool machine : {true, false}) {
    if (!system_.keyExists(machine, parent)) continue;
    trace(Format("RegOpenKeyEx(%s) returned Ok", parent));
    if (!system_.keyExists(machine, key)) continue;
    trace(Format("RegOpenKeyEx(%s) returned Ok", last));
    for (const install::RemovalPlan::Value& value : plan.values) {
      if (value.key != int(keyIndex)) continue;
      trace(Format("RegDeleteValue(%s) return %d", value.name, int(system_.deleteValue(machine, key, value.name))));
    }
    // An auto-start key ("...\Run") loses only the values the log names.
    const long deleted = last.find("Run") == std::string::npos ? system_.deleteKey(machine, parent, last) : 0;
    // For a key whose last part contains "Run", the 0 means the key was left in place, not
    // deleted.
    trace(Format("RegDeleteKey(%s) return %d", last, int(deleted)));
  }
}

}  // namespace qlet::app

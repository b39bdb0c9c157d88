/*
 * Turns a setup command line and a typed directory into checked values, and an InstallRecord into
 * the text of the installation log. ComposeInstallLog reads its own text back with
 * install::ReadInstallLog and compares the result with ExpectedRemoval, so a log is handed out
 * only if the reader understands it as meant. InstallLogText and ExpectedRemoval describe the same
 * items in the same order and must be changed together.
 */
#include "tools/setup/install_plan.h"

#include <algorithm>

namespace qlet::setup {
namespace {

// Folds ASCII letters only; other bytes must be equal. The sizes are compared first because this
// form of std::equal would otherwise read past the end of a shorter b.
bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x | 0x20 : x) == (y >= 'A' && y <= 'Z' ? y | 0x20 : y);
         });
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Expects a directory without a trailing backslash, the form NormalizedDirectory returns.
std::string fileIn(std::string_view directory, std::string_view name) {
  return std::string(directory) + "\\" + std::string(name);
}

}  // namespace

// Stops at the first mistake and returns its message without options; on success the message is
// empty. A repeated /D= replaces the earlier directory.
ParsedSetupLine ParseSetupCommandLine(std::string_view arguments) {
  SetupOptions options;
  std::string_view rest = trimmed(arguments);
  while (!rest.empty()) {
    // One switch: a quoted one ("/D=C:\Program Files\Q-Let", as programs quote arguments with
    // blanks), /D= unquoted (the rest of the line), or a word.
    std::string_view word, after;
    if (rest.front() == '"') {
      const std::size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return {std::nullopt, "A quote is not closed: " + std::string(rest)};
      word = rest.substr(1, close - 1);
      after = rest.substr(close + 1);
    } else if (rest.size() >= 3 && rest[0] == '/' && (rest[1] | 0x20) == 'd' && rest[2] == '=') {
      // after stays empty, which ends the loop: in "/D=C:\Apps /S" the " /S" belongs to the
      // directory.
      word = rest;
    } else {
      const std::size_t end = rest.find_first_of(" \t");
      word = rest.substr(0, end);
      after = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (word.size() >= 3 && word[0] == '/' && (word[1] | 0x20) == 'd' && word[2] == '=') {
      std::string_view directory = trimmed(word.substr(3));
      // Takes the quotes off /D="C:\Program Files\Q-Let", where they stand around the directory
      // and not around the whole switch.
      if (directory.size() >= 2 && directory.front() == '"' && directory.back() == '"')
        directory = trimmed(directory.substr(1, directory.size() - 2));
      if (directory.empty()) return {std::nullopt, "/D= needs a directory: /D=C:\\Program Files\\Q-Let"};
      options.directory = std::string(directory);
    } else if (sameLetters(word, "/S")) {
      options.quiet = true;
    } else {
      return {std::nullopt, "Unknown switch " + std::string(word) +
                                ".\nQ-LSetup [/S] [/D=directory]\n/S installs without questions; /D= names the "
                                "program directory and comes last."};
    }
    rest = trimmed(after);
  }
  return {options, ""};
}

// Accepts only a directory below a drive's root: "C:/Apps/" becomes "C:\Apps", while "C:\",
// relative paths and network paths give nothing.
std::optional<std::string> NormalizedDirectory(std::string_view typed) {
  std::string path(trimmed(typed));
  std::replace(path.begin(), path.end(), '/', '\\');
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  const bool drive = path.size() > 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
                     path[2] == '\\';
  if (!drive) return std::nullopt;
  // Components: none empty ("C:\a\\b"), none of dots and blanks only ("..", ". ").
  std::size_t at = 3;
  // Trailing backslashes are gone by now, so an empty part can only come from a doubled one: in
  // "C:\a\\b" the second part starts and ends at index 5.
  while (at <= path.size()) {
    const std::size_t next = std::min(path.find('\\', at), path.size());
    const std::string_view part = std::string_view(path).substr(at, next - at);
    if (part.empty() || part.find_first_not_of(". ") == std::string_view::npos) return std::nullopt;
    at = next + 1;
  }
  return path;
}

// Lists the directory and its parents from the outermost in, without the drive's root: "C:\a\b"
// gives "C:\a", then "C:\a\b". The search starts at 3 to pass over the root's backslash.
std::vector<std::string> DirectoryChain(std::string_view directory) {
  std::vector<std::string> chain;
  for (std::size_t at = directory.find('\\', 3); at != std::string_view::npos; at = directory.find('\\', at + 1))
    chain.emplace_back(directory.substr(0, at));
  if (directory.size() > 3) chain.emplace_back(directory);
  return chain;
}

std::string InstallLogText(const InstallRecord& record) {
  using install::LogMarker;
  std::string text;
  const auto line = [&](LogMarker marker, std::string_view operand) {
    text += install::InstallLogLine(marker, operand);
  };
  for (const std::string& directory : record.madeDirectories) line(LogMarker::MadeDir, directory);
  for (const std::string& file : record.files) line(LogMarker::FileCopy, file);
  for (std::string_view name : kFilesMadeByProgram) line(LogMarker::FileCopy, fileIn(record.programDirectory, name));
  // The log lists itself, so that it is among the files to remove.
  line(LogMarker::FileCopy, fileIn(record.programDirectory, kLogName));
  line(LogMarker::ShellLink, record.shortcut);
  // The keys go in reverse, so a key recorded after its parent is listed before it.
  for (auto key = record.keys.rbegin(); key != record.keys.rend(); ++key) line(LogMarker::RegKey, *key);
  line(LogMarker::RegKey, kRunKey);
  // A value belongs to the key line before it, so this line must directly follow that of kRunKey.
  line(LogMarker::RegName, kRunValue);
  return text;
}

install::RemovalPlan ExpectedRemoval(const InstallRecord& record) {
  install::RemovalPlan plan;
  const auto file = [&](std::string path) {
    plan.steps.push_back({install::RemovalPlan::Step::Kind::File, std::move(path)});
  };
  for (const std::string& path : record.files) file(path);
  for (std::string_view name : kFilesMadeByProgram) file(fileIn(record.programDirectory, name));
  file(fileIn(record.programDirectory, kLogName));
  // The shortcut has a marker of its own in the log but is expected back as an ordinary file step.
  file(record.shortcut);
  plan.directories = record.madeDirectories;
  plan.keys.assign(record.keys.rbegin(), record.keys.rend());
  plan.keys.emplace_back(kRunKey);
  // The index is that of kRunKey, just appended: with two recorded keys it is 2. Adding a key
  // between these lines would tie the value to the wrong one.
  plan.values.push_back({std::string(kRunValue), int(plan.keys.size()) - 1});
  return plan;
}

ComposedLog ComposeInstallLog(const InstallRecord& record, const install::ProtectedPlaces& places) {
  ComposedLog log{InstallLogText(record), ""};
  std::size_t at = 0;
  while (at < log.text.size()) {
    const std::size_t end = std::min(log.text.find("\r\n", at), log.text.size());
    // The length is measured without the line end, and a line of exactly kMaxLogLine bytes still
    // passes.
    if (end - at > install::kMaxLogLine) {
      log.error = "The path is too long for the installation log: " + log.text.substr(at, end - at);
      break;
    }
    at = end + 2;
  }
  if (log.error.empty()) {
    const install::RemovalPlan read = install::ReadInstallLog(log.text, places);
    const install::RemovalPlan expected = ExpectedRemoval(record);
    // Given both ends of both ranges, std::equal also fails when the counts differ, so a step lost
    // or added in reading is noticed, as is a changed order.
    const bool sameSteps = std::equal(read.steps.begin(), read.steps.end(), expected.steps.begin(), expected.steps.end(),
                                      [](const auto& a, const auto& b) { return a.kind == b.kind && a.path == b.path; });
    const bool sameValues =
        std::equal(read.values.begin(), read.values.end(), expected.values.begin(), expected.values.end(),
                   [](const auto& a, const auto& b) { return a.name == b.name && a.key == b.key; });
    if (!read.refused.empty())
      log.error = "The uninstaller would refuse this line of the installation log: " + read.refused.front();
    else if (!sameSteps || !sameValues || read.directories != expected.directories || read.keys != expected.keys)
      log.error = "The uninstaller would not read the installation log as written; choose another directory.";
  }
  // A caller gets either a text or an error, never a text that failed a check.
  if (!log.error.empty()) log.text.clear();
  return log;
}

// Only the directories are taken from the earlier log; its files, keys and values are dropped.
std::vector<std::string> DirectoriesOfEarlierLog(std::string_view log, const install::ProtectedPlaces& places) {
  return install::ReadInstallLog(log, places).directories;
}

}  // namespace qlet::setup

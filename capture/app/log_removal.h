#pragma once

// The uninstaller's second stage: it reads the installation log (common/install/install_log.h)
// and removes what the log names, through a RemovalSystem (the real file system and registry on
// Windows, a fake in the tests). Files and trees go as their lines are read, then the directories last
// first, then the registry keys; every failure is reported and the removal goes on.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/install/install_log.h"

namespace qlet::app {

// What the removal needs of the system. Paths are Windows paths.
class RemovalSystem {
 public:
  virtual ~RemovalSystem() = default;
  // The whole file; nothing when it cannot be opened.
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  virtual bool canOpenForReading(const std::string& path) = 0;
  // 0 when deleted, else the system's error code (5: access denied).
  virtual unsigned deleteFile(const std::string& path) = 0;
  // The names a file search finds for `pattern` (directories too), at most `limit`.
  virtual std::vector<std::string> findFiles(const std::string& pattern, std::size_t limit) = 0;
  virtual bool isEmptyDirectory(const std::string& path) = 0;
  virtual bool removeDirectory(const std::string& path) = 0;
  // Between two tries of a file held by another program: keeps the windows alive, waits a
  // little.
  virtual void waitForFile() = 0;
  // Registry, below HKEY_LOCAL_MACHINE (machine) or HKEY_CURRENT_USER: whether `path` can be
  // opened, deleting one of its values (the result code), and deleting its subkey `name`.
  virtual bool keyExists(bool machine, const std::string& path) = 0;
  virtual long deleteValue(bool machine, const std::string& key, const std::string& name) = 0;
  virtual long deleteKey(bool machine, const std::string& parent, const std::string& name) = 0;
  // Messages of the removal (skipped in quiet mode): icon is "error", "warning" or "information".
  virtual void message(std::string_view icon, const std::string& text) = 0;
  // A line of the "Uninstall" trace channel (skipped in quiet mode).
  virtual void trace(const std::string& line) = 0;
};

// The uninstaller's command-line switches, after the leading blanks: "/u..." (only the letter
// after the slash counts) the first stage; "/2u:LOG" the second stage; "/pu:LOG" the quiet
// second stage. Letters in either case; anything else is no switch of the uninstaller.
struct UninstallSwitch {
  enum class Kind { None, FirstStage, SecondStage, QuietSecondStage } kind = Kind::None;
  std::string logPath;
};
UninstallSwitch ParseUninstallSwitch(std::string_view commandLine);

// A file held by another program is tried again this many times before it is reported.
inline constexpr int kDeleteTries = 50;

class LogRemoval {
 public:
  LogRemoval(RemovalSystem& system, install::ProtectedPlaces places, bool quiet)
      : system_(system), places_(std::move(places)), quiet_(quiet) {}

  // Removes what the log names; false when the log cannot be read (said unless quiet).
  bool RemoveByLog(const std::string& logPath);

  // The steps, on their own.
  void DeleteLoggedFile(const std::string& path);
  void DeleteFileTree(const std::string& pattern);
  void CleanRegistryKey(const install::RemovalPlan& plan, std::size_t keyIndex);

 private:
  void message(std::string_view icon, const std::string& text);
  void trace(const std::string& line);

  RemovalSystem& system_;
  install::ProtectedPlaces places_;
  bool quiet_;
};

}  // namespace qlet::app

#pragma once

// The portable half of the installer Q-LSetup.exe: its command line, the files it ships, and
// the installation log "Q-Let.0" that it writes for Q-Let's uninstaller.
//
// The log is composed from what the installer did (InstallRecord) and is read back through
// the uninstaller's own reader before anything is installed: a log that would be read as
// anything but exactly the installation (a line longer than the reader's limit, a path that
// the reader refuses or reads as another marker) is refused, and the installation with it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/install/install_log.h"

namespace qlet::setup {

// Names of the installation. The files travel in the folder that Q-LSetup.exe stands in.
inline constexpr std::string_view kProgramName = "Q-Let.exe";
inline constexpr std::string_view kSettingsName = "Q-Let.Ini";  // copied into the Windows directory
inline constexpr std::string_view kLogName = "Q-Let.0";         // in the program directory
inline constexpr std::string_view kShortcutName = "Q-Let.lnk";  // in the Start menu's programs
inline constexpr std::string_view kDefaultFolderName = "Q-Let"; // under Program Files
// Below HKEY_LOCAL_MACHINE: the entry in the system's list of installed programs.
inline constexpr std::string_view kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q-Let";
// The program's auto-start values (its Properties write them under both roots): the key stays,
// the value goes with the program.
inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValue = "Q-Let";

// The program files, in copy order. Optional ones are copied when the package has them.
struct PackageFile {
  std::string_view name;
  bool required;
};
inline constexpr PackageFile kPackageFiles[] = {
    {"Q-Let.exe", true}, {"Q-LHook.dll", true}, {"Q-LDel.exe", true}, {"Q-Let.dat", false}, {"Q-Let.html", true},
};
// Files the program makes beside itself as it runs (its font database, the smoothed glyphs
// beside it, greyscale and ClearType in either stripe order, its log and the texts of the
// recent captures): logged so that the uninstaller can empty the program directory.
inline constexpr std::string_view kFilesMadeByProgram[] = {"Q-Let.Pat", "Q-Let.Grey", "Q-Let.Rgb", "Q-Let.Bgr",
                                                           "Q-Let.Log", "Q-Let.History"};

// The command line after the program's name: "/S" (quiet: no questions, no messages) and
// "/D=DIR" (the program directory; the rest of the line, so the last switch, blanks allowed,
// quotes around it taken off). Switch letters in either case.
struct SetupOptions {
  bool quiet = false;
  std::string directory;  // empty: the default, or the user's choice
};
struct ParsedSetupLine {
  std::optional<SetupOptions> options;  // nothing when the line is not understood
  std::string error;                    // then: what is wrong, for the user
};
ParsedSetupLine ParseSetupCommandLine(std::string_view arguments);

// A directory as the user typed it, made comparable and loggable: blanks around it and final
// backslashes removed, slashes turned into backslashes. Nothing when it is not an absolute
// local path ("C:\..."), or names a drive root, or has "." or ".." components.
std::optional<std::string> NormalizedDirectory(std::string_view typed);

// "C:\a\b\c" -> "C:\a", "C:\a\b", "C:\a\b\c": the directories that make up a path, outermost
// first, without the drive root.
std::vector<std::string> DirectoryChain(std::string_view directory);

// What one installation put on the machine.
struct InstallRecord {
  std::string programDirectory;               // "C:\Program Files\Q-Let"
  std::vector<std::string> files;             // full paths of the copied files, in copy order
  std::string shortcut;                       // full path of the Start-menu shortcut
  std::vector<std::string> madeDirectories;   // directories made by this or an earlier installation, outermost first
  // Keys below HKEY_LOCAL_MACHINE that go with the program, outermost first: the parents of the
  // uninstall entry that the installation made, then the entry itself (made now or earlier).
  std::vector<std::string> keys;
};

// The log lines of a record: directories, files (then the program's own files and the log
// itself), the shortcut, the keys made (innermost first, so that a parent is emptied before it
// goes) and the Run value. Backslashes are doubled, lines end with CR LF.
std::string InstallLogText(const InstallRecord& record);

// What the uninstaller must read from the log of `record`.
install::RemovalPlan ExpectedRemoval(const InstallRecord& record);

// The log of `record`, or (in `error`) why it cannot be written: a line too long for the
// uninstaller, or a log that reads back as anything but ExpectedRemoval(record).
struct ComposedLog {
  std::string text;
  std::string error;
};
ComposedLog ComposeInstallLog(const InstallRecord& record, const install::ProtectedPlaces& places);

// The Made Dir lines of an earlier installation's log (an update keeps the directories that the
// first installation made, so that the uninstaller still removes them).
std::vector<std::string> DirectoriesOfEarlierLog(std::string_view log, const install::ProtectedPlaces& places);

}  // namespace qlet::setup

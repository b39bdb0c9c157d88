#pragma once

// One installation of Q-Let on this machine: the Win32 half of Q-LSetup.exe. It copies the
// program files from the package folder into the program directory, puts the settings file
// into the Windows directory unless the user has one, makes the Start-menu shortcut and the
// entry in the list of installed programs, and writes the installation log last. Every file
// is written beside its target first and then renamed over it, so no file is ever half
// written; a failed step takes back what this run added (files and directories that were not
// there before, the settings file, the keys it made) and leaves no log behind.
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/setup/install_plan.h"

namespace qlet::setup {

// A failure with the text for the user.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct InstallPlaces {
  std::string package;           // the folder Q-LSetup.exe stands in, with the program files
  std::string programDirectory;  // normalized (NormalizedDirectory)
  std::string windowsDirectory;
  std::string systemDirectory;
  std::string shortcut;          // full path of the Start-menu shortcut
};

// Where things go on this machine by default.
std::string DefaultProgramDirectory();
InstallPlaces PlacesFor(const std::string& programDirectory);

// Whether Q-Let runs now (its files cannot be replaced then).
bool ProgramRunning();

// Installs; throws SetupError when it cannot, after taking back what it added.
void Install(const InstallPlaces& places);

}  // namespace qlet::setup

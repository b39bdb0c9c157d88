#pragma once

// What a capture starts: the selection of the current mode, the capture popup's actions, and
// the feature announcements of the menus. The main window owns the actions for the whole run
// and a selection for one capture.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qlet::app {

using CommandSink = std::function<void(int code)>;

// One action of the capture popup ("Control", "Copy", ...).
class CaptureAction {
 public:
  explicit CaptureAction(std::string_view name) : name_(name) {}
  virtual ~CaptureAction() = default;
  std::string_view name() const { return name_; }

 private:
  std::string_view name_;
};

// The actions in popup order: Control, Copy, Fontex, Search, InetBrowse, InetMail, Count,
// Sum, Email, Save, Ad, Dict. The popup's main-action list is configured from "Action|Main%d%s".
std::vector<std::unique_ptr<CaptureAction>> MakeCaptureActions(const CommandSink& sink);

// A running selection: it covers the screen, grabs and recognises, and opens the popup
// (CreateSelection, selection.h).
class Selection {
 public:
  virtual ~Selection() = default;
  // Runs the selection(s) until the user cancels or the popup ends.
  virtual void Run() = 0;
  // Ends a selection that is still in its hover phase (the hot key released); nothing once a
  // button was pressed.
  virtual void CancelIfHovering() = 0;
  // Ends the selection in any phase, without a popup (the program is asked to end).
  virtual void Cancel() = 0;
};

// Announces a feature that the program does not have yet ("Pdf", "Scanned", "Automation").
void AnnounceFeature(std::string_view name);

// The uninstaller's command line ("/u", "2u:PATH", "pu:PATH"): true when it was accepted and
// handled. No switch is accepted while the uninstaller is not part of the program.
bool UninstallCommand(std::string_view commandLine);

}  // namespace qlet::app

/*
 * Maps help codes to WinHelp commands and sends them through one replaceable callable. The
 * callable and the help file path are function-local statics shared by these functions; the path
 * is empty until SetHelpFile is called.
 */
#include "capture/dialogs/help.h"

#include <utility>

#include "capture/dialogs/window.h"
#include "capture/general/error_frame.h"
#include "capture/general/format.h"

namespace qlet::dialogs {
namespace {

bool winHelp(HWND owner, const std::string& file, UINT command, ULONG_PTR data) {
  return WinHelpA(owner, file.c_str(), command, data) != FALSE;
}

HelpViewer& viewer() {
  static HelpViewer current = winHelp;
  return current;
}

std::string& helpFile() {
  static std::string file;
  return file;
}

}  // namespace

HelpViewer SetHelpViewer(HelpViewer replacement) {
  // Calling an empty std::function throws, so the default takes its place and viewer() stays
  // callable.
  if (!replacement) replacement = winHelp;
  return std::exchange(viewer(), std::move(replacement));
}

void SetHelpFile(std::string_view path) {
  helpFile() = std::string(path);
}

const std::string& HelpFile() {
  return helpFile();
}

void ShowHelp(long code) {
  UINT command = HELP_CONTEXT;
  ULONG_PTR data = ULONG_PTR(code);
  std::string what;
  if (code == kHelpContents) {
    command = HELP_CONTENTS;
    data = 0;
    what = "to show contents";
  } else if (code == kHelpOnHelp) {
    command = HELP_HELPONHELP;
    data = 0;
    what = "to show Help on Help";
  } else {
    // Code 5 keeps HELP_CONTEXT with data 5, and a failure reads "for context 5".
    what = Format("for context %ld", code);
  }
  if (!viewer()(CurrentOwner(), helpFile(), command, data)) {
    ShowWarning(kCannotShowHelp, Format(kCannotShowHelp, helpFile(), what));
  }
}

void CloseHelp(bool quit) {
  // The result is dropped: unlike ShowHelp, a failed quit gives no warning.
  if (quit) viewer()(CurrentOwner(), helpFile(), HELP_QUIT, 0);
}

}  // namespace qlet::dialogs

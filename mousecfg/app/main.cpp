// TarnCfg: the configuration program of the Tarnwick PRO mouse enhancer. It starts, checks
// and stops the engine and runs the status window over the engine's shared settings.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/win32/com_apartment.h"
#include "mousecfg/app/dialog.h"
#include "mousecfg/app/engine_link.h"
#include "mousecfg/app/quick_tour.h"
#include "mousecfg/app/status_window.h"
#include "mousecfg/res/resource.h"

namespace {

using namespace tarn;

// Null or all-blank text gives an empty string; L" /Quit " has first 1 and last 5, so five
// characters are kept.
std::wstring trimmed(const wchar_t* text) {
  std::wstring value = text ? text : L"";
  auto first = value.find_first_not_of(L" \t");
  auto last = value.find_last_not_of(L" \t");
  return first == std::wstring::npos ? std::wstring() : value.substr(first, last - first + 1);
}

void errorBox(int stringId) {
  MessageBoxW(nullptr, loadString(stringId).c_str(), kCaption,
              MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

void runStatus() {
  // Only a conflict stops the run; kNoLibrary goes on to the engine start.
  if (checkEngineVersion() == VersionCheck::kConflict) {
    errorBox(IDS_VERSION_CONFLICT);
    return;
  }
  EngineLink& link = engineLink();
  // A block can be mapped although its engine window is gone, so both are tested. Closing after a
  // failed start makes the isOpen() test below report it.
  if (!link.map() || !link.engineRunning()) {
    if (!link.startEngine()) link.close();
  }
  if (!link.isOpen()) {
    errorBox(IDS_CANT_START);
    return;
  }
  HWND other = link.configWindow();
  if (other && IsWindow(other)) PostMessageW(other, kMsgActivate, 0, 0);
  StatusWindow window(programFolderFile(L"TARNHLP.HLP"));
  window.run();
  // The pages use this same link, so it closes only after run() returns.
  link.close();
}

// With no block to map this ends silently and starts nothing.
void quit() {
  EngineLink link;
  if (link.map()) link.quitEngine();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  // Dialogs holding these controls can't be created until their classes are registered.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&controls);
  const win32::ComApartment apartment;
  std::wstring arguments = trimmed(commandLine);
  // The whole text must match, ignoring case: "/quicktour" does, "/QuickTour x" falls through to
  // the status window.
  if (CompareStringOrdinal(arguments.c_str(), -1, L"/QuickTour", -1, TRUE) == CSTR_EQUAL) {
    runQuickTour(nullptr);
  } else if (CompareStringOrdinal(arguments.c_str(), -1, L"/Quit", -1, TRUE) == CSTR_EQUAL) {
    quit();
  } else {
    runStatus();
  }
  return 0;
}

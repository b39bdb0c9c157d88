// Q-LSetup.exe [/S] [/D=DIR]: installs Q-Let from the folder it stands in. Interactive: asks for
// the program directory, says what went wrong, offers to start the program at the end.
// Quiet (/S): no questions and no messages; the exit code tells (0 installed, 1 failed or
// cancelled, 2 a command line it does not understand).
#include <windows.h>
#include <shlobj.h>

#include <cctype>
#include <string>

#include "common/win32/command_line.h"
#include "tools/setup/installation.h"
#include "tools/setup/setup_ids.h"

namespace qlet::setup {
namespace {

constexpr char kCaption[] = "Q-Let Setup";

int say(HWND owner, const std::string& text, UINT type) {
  return MessageBoxA(owner, text.c_str(), kCaption, type);
}

// The directory page: the edit field holds the choice; OK takes it only as a full path.
INT_PTR CALLBACK directoryPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* directory = reinterpret_cast<std::string*>(GetWindowLongPtrA(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(page, DWLP_USER, lParam);
      SetDlgItemTextA(page, IDC_SETUP_DIRECTORY, reinterpret_cast<std::string*>(lParam)->c_str());
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SETUP_BROWSE: {
          BROWSEINFOA browse{};
          browse.hwndOwner = page;
          browse.lpszTitle = "Choose the directory for Q-Let:";
          browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
          if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse)) {
            char path[MAX_PATH] = {};
            if (SHGetPathFromIDListA(chosen, path)) {
              // A new program gets a directory of its own inside the chosen one.
              std::string inside = path;
              if (!inside.empty() && inside.back() != '\\') inside += '\\';
              SetDlgItemTextA(page, IDC_SETUP_DIRECTORY, (inside + std::string(kDefaultFolderName)).c_str());
            }
            CoTaskMemFree(chosen);
          }
          return TRUE;
        }
        case IDOK: {
          char typed[MAX_PATH + 1] = {};
          GetDlgItemTextA(page, IDC_SETUP_DIRECTORY, typed, sizeof typed);
          if (const auto normalized = NormalizedDirectory(typed)) {
            *directory = *normalized;
            EndDialog(page, IDOK);
          } else {
            say(page, "Type a full path, such as C:\\Program Files\\Q-Let.", MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(page, IDC_SETUP_DIRECTORY));
            SendDlgItemMessageA(page, IDC_SETUP_DIRECTORY, EM_SETSEL, 0, -1);
          }
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(page, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

bool askDirectory(std::string& directory) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETUP_DIRECTORY), nullptr, directoryPage,
                         LPARAM(&directory)) == IDOK;
}

void startProgram(const std::string& directory) {
  std::string commandLine = "\"" + directory + "\\" + std::string(kProgramName) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                      &started)) {
    say(nullptr, "Q-Let could not be started from " + directory + ".", MB_ICONEXCLAMATION);
    return;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

// Whether a command line that is not understood still asked for quiet (then no message).
bool asksQuiet(const std::string& arguments) {
  std::string lower;
  for (char c : arguments) lower += char(std::tolower(static_cast<unsigned char>(c)));
  lower = " " + lower + " ";
  return lower.find(" /s ") != std::string::npos;
}

int run() {
  const std::string arguments = win32::ArgumentsAfterProgramName(GetCommandLineA());
  const ParsedSetupLine parsed = ParseSetupCommandLine(arguments);
  if (!parsed.options) {
    if (!asksQuiet(arguments)) say(nullptr, parsed.error, MB_ICONERROR);
    return 2;
  }
  const bool quiet = parsed.options->quiet;
  try {
    std::string directory = parsed.options->directory.empty() ? DefaultProgramDirectory() : parsed.options->directory;
    if (!quiet && !askDirectory(directory)) return 1;
    const auto normalized = NormalizedDirectory(directory);
    if (!normalized) throw SetupError(directory + " is not a full path, such as C:\\Program Files\\Q-Let.");
    if (ProgramRunning()) throw SetupError("Q-Let is running. End it from its tray icon, then run Setup again.");
    Install(PlacesFor(*normalized));
    if (!quiet &&
        say(nullptr,
            "Q-Let has been installed into " + *normalized +
                ".\n\nIt starts from the Start menu. To remove it, choose \"Uninstall Q-Let\" in the list of "
                "installed programs.\n\nStart Q-Let now?",
            MB_YESNO | MB_ICONINFORMATION) == IDYES)
      startProgram(*normalized);
    return 0;
  } catch (const SetupError& error) {
    if (!quiet) say(nullptr, std::string(error.what()) + "\n\nQ-Let has not been installed.", MB_ICONERROR);
    return 1;
  }
}

}  // namespace
}  // namespace qlet::setup

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return qlet::setup::run();
}

#pragma once

// The arithmetic behind Panelix's window keys, kept free of Win32 so that it runs in the
// native unit tests. Ids and commands are the numbers the program registers and uses.
#include <array>
#include <optional>
#include <string>

namespace panelix {

// Hot-key ids as registered with the system (all on the Windows key alone).
constexpr int kHotKeyUp = 1001;
constexpr int kHotKeyDown = 1002;
constexpr int kHotKeyLeft = 1003;
constexpr int kHotKeyRight = 1004;
constexpr int kHotKeyDigitFirst = 1101;  // Win+1
constexpr int kHotKeyDigitLast = 1109;   // Win+9
constexpr unsigned kModWin = 8;

struct HotKeyBinding {
  int id;
  unsigned virtualKey;
};

// The thirteen keys in registration order: four arrows, then the digits 1 to 9.
constexpr std::array<HotKeyBinding, 13> kHotKeys = {{
    {kHotKeyUp, 38},
    {kHotKeyDown, 40},
    {kHotKeyLeft, 37},
    {kHotKeyRight, 39},
    {1101, '1'},
    {1102, '2'},
    {1103, '3'},
    {1104, '4'},
    {1105, '5'},
    {1106, '6'},
    {1107, '7'},
    {1108, '8'},
    {1109, '9'},
}};

// Show commands in the platform's numbering (SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED).
enum class ShowCommand { None = 0, Normal = 1, Minimized = 2, Maximized = 3 };

// Win+Up restores a minimised window and maximises any other; Win+Down restores a maximised
// window and minimises any other. Other ids give None.
ShowCommand showCommandFor(int hotKeyId, bool minimized, bool maximized);

struct WorkArea {
  int left, top, right, bottom;
};

struct Placement {
  int x, y, width, height;
};

// Where Win+Left or Win+Right puts a window that is not minimised: the left or right half of
// the work area, the half width rounded toward zero (1001 pixels give 500), full height.
// Nothing for a minimised window or for any other id.
std::optional<Placement> halfPlacementFor(int hotKeyId, bool minimized, WorkArea area);

// The taskbar toolbar button that Win+1 .. Win+9 press: 0 for Win+1, 8 for Win+9; nothing for
// the other ids.
std::optional<int> taskbarButtonIndex(int hotKeyId);

// The help file beside the executable: the directory of `exePath` (up to its last backslash)
// plus one backslash and PANELIX.CHM. A path without a backslash gives the bare file name.
std::string helpFilePath(const std::string& exePath);

}  // namespace panelix

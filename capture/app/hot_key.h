#pragma once

// The hot key: a pair of modifier keys held together starts a capture, and letting one go
// before the mouse selection has begun cancels it. Keyboard events outside the program's
// windows are watched by the hook library Q-LHook.dll beside the program; this object loads
// it, tells it where to post (the Win.Ini section "Bright Fold"), switches it on and off,
// and turns its MsgHotKeyEvent messages into the press and release callbacks.
//
// Single thread: the callbacks run on the main window's thread, from its window procedure,
// and may run modal loops in which further key messages arrive.
#include <windows.h>

#include <functional>
#include <string>

#include "capture/app/hot_key_state.h"
#include "common/win32/unique_handle.h"

namespace qlet::dialogs {
class Window;
}

namespace qlet::app {

// Raised by SetKeys when the library is missing, lacks its entry or refuses to switch on.
inline constexpr char kCannotLoadHotkey[] = "Cannot load hotkey DLL";

class HotKey {
 public:
  HotKey() = default;
  // SetKeys(0): the hook switched off and the library unloaded.
  ~HotKey();
  HotKey(const HotKey&) = delete;
  HotKey& operator=(const HotKey&) = delete;

  // Registers the MsgHotKeyEvent handler on `window` and the emulation handler "HOTKEY"; no
  // keys yet. The window's handler refers to this object: the window must not dispatch
  // messages once the object is gone (its owner destroys the window right after).
  void Create(dialogs::Window& window, std::string libraryPath, std::function<void()> onPress,
              std::function<void()> onRelease);

  // "Options|Hot Key": the low byte the first key, the second byte the second; 0 is none.
  // A non-zero value loads the library and switches it on when it is not loaded yet (a
  // failure raises kCannotLoadHotkey; a library mapped before the failure stays mapped and
  // is not tried again until the keys become 0); 0 switches it off and unloads it.
  void SetKeys(long value);

 private:
  using InstallEntry = int(WINAPI*)(int on);

  void load();
  void unload();
  void onKeyEvent(WPARAM wParam);

  HotKeyState state_;
  HWND window_ = nullptr;
  std::string libraryPath_;
  std::function<void()> onPress_, onRelease_;
  win32::UniqueModule library_;
  InstallEntry install_ = nullptr;  // null when not resolved
};

}  // namespace qlet::app

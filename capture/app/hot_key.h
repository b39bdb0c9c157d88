#pragma once

// The hot key: the keyboard hook library Q-LHook.dll beside the program watches the keys and
// tells the main window. The library is loaded at run time; until one is installed the
// program runs without a hot key.
#include <functional>
#include <memory>
#include <string>

namespace qlet::app {

class HotKey {
 public:
  virtual ~HotKey() = default;
  // Installs `keys` (two virtual-key bytes; 0 removes the hot key). False when the hook
  // library cannot be used: the caller resets "Options|Hot Key" and tells the user.
  virtual bool Install(long keys) = 0;
  virtual void Uninstall() = 0;
};

// The hot key of the hook library at `libraryPath`; `pressed` and `released` run on the
// main window's thread.
std::unique_ptr<HotKey> MakeHotKey(const std::string& libraryPath, std::function<void()> pressed,
                                   std::function<void()> released);

}  // namespace qlet::app

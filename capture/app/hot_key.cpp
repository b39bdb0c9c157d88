/*
 * Links the key decisions of HotKeyState to the hook library and to the callbacks. SetKeys loads
 * or unloads as the state asks, and posted key messages come back through the window handler to
 * onKeyEvent. Create must run before a non-zero SetKeys, since load needs its window and path.
 */
#include "capture/app/hot_key.h"

#include "capture/app/app_channels.h"
#include "capture/app/commands.h"
#include "capture/dialogs/window.h"
#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/general/ui_emulation.h"

namespace qlet::app {
namespace {

// Where the library reads its target before it is switched on.
constexpr char kTargetWindow[] = "|Win.Ini|Bright Fold|Hotkey HWND";
constexpr char kTargetMessage[] = "|Win.Ini|Bright Fold|Hotkey Message";

const char* effectName(HotKeyState::Effect effect) {
  switch (effect) {
    case HotKeyState::Effect::kIgnored: return " ignored";
    case HotKeyState::Effect::kPress: return " press";
    case HotKeyState::Effect::kRelease: return " release";
    default: return "";
  }
}

}  // namespace

HotKey::~HotKey() {
  // The hook goes off first, while the callbacks are still in place.
  SetKeys(0);
  onPress_ = nullptr;
  onRelease_ = nullptr;
}

void HotKey::Create(dialogs::Window& window, std::string libraryPath, std::function<void()> onPress,
                    std::function<void()> onRelease) {
  window_ = window.handle();
  libraryPath_ = std::move(libraryPath);
  onPress_ = std::move(onPress);
  onRelease_ = std::move(onRelease);
  window.On(MsgHotKeyEvent, [this](dialogs::Event& event) {
    event.handled = true;
    onKeyEvent(event.wParam);
  });
  RegisterEmulationHandler("HOTKEY", [](std::string_view) { QLET_NOT_IMPLEMENTED(); });
  SetKeys(0);
}

void HotKey::SetKeys(long value) {
  // The state stores the new value before load runs, so it keeps that value even when load raises.
  switch (state_.SetKeys(value, bool(library_))) {
    case HotKeyState::Step::kLoad:
      load();
      break;
    case HotKeyState::Step::kUnload:
      unload();
      break;
    case HotKeyState::Step::kNothing:
      break;
  }
}

void HotKey::load() {
  WriteInt(kTargetWindow, long(HandleToLong(window_)));
  WriteInt(kTargetMessage, long(MsgHotKeyEvent));
  library_.reset(LoadLibraryA(libraryPath_.c_str()));
  // Here library_ stays null, so the next non-zero SetKeys tries to load again.
  if (!library_) Raise(kCannotLoadHotkey);
  install_ = reinterpret_cast<InstallEntry>(
      reinterpret_cast<void*>(GetProcAddress(library_.get(), "WHotkeyDInstall")));
  if (!install_ || install_(1) == 0) Raise(kCannotLoadHotkey);
  // Reached only after a successful switch-on, so old held flags cannot count towards the next
  // press.
  state_.ClearFlags();
}

void HotKey::unload() {
  // The entry lies inside the library, so it is called before the module is released.
  if (install_) install_(0);
  install_ = nullptr;
  library_.reset();
}

void HotKey::onKeyEvent(WPARAM wParam) {
  const HotKeyState::Effect effect = state_.OnKeyEvent(wParam);
  // Traced before the callbacks, which may run for long: wParam 0x110001 completing the pair
  // prints "down 11 press".
  channels::hotKey.Print("%s %02X%s\n", (wParam & 0xFFFF) ? "down" : "up", long(wParam >> 16), effectName(effect));
  if (effect == HotKeyState::Effect::kPress && onPress_) onPress_();
  if (effect == HotKeyState::Effect::kRelease && onRelease_) onRelease_();
}

}  // namespace qlet::app

/*
 * Two held flags and one active flag turn the key messages into one press when the pair is
 * complete and one release when either key goes up.
 */
#include "capture/app/hot_key_state.h"

namespace qlet::app {

HotKeyState::Step HotKeyState::SetKeys(long value, bool loaded) {
  value_ = value;
  if (value != 0 && !loaded) return Step::kLoad;
  if (value == 0 && loaded) return Step::kUnload;
  return Step::kNothing;
}

void HotKeyState::ClearFlags() {
  firstDown_ = secondDown_ = active_ = false;
}

HotKeyState::Effect HotKeyState::OnKeyEvent(std::uint64_t wParam) {
  const std::uint64_t key = wParam >> 16;
  const bool down = (wParam & 0xFFFF) != 0;
  // If both bytes name the same key, only the first flag is updated.
  if (key == firstKey())
    firstDown_ = down;
  else if (key == secondKey())
    secondDown_ = down;
  else
    return Effect::kIgnored;

  const bool both = firstDown_ && secondDown_;
  if (!active_) {
    if (!both) return Effect::kNone;
    active_ = true;
    return Effect::kPress;
  }
  if (both) return Effect::kNone;
  active_ = false;
  return Effect::kRelease;
}

}  // namespace qlet::app

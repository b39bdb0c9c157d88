#pragma once

// The decisions of the hot key, apart from the system: which of the two keys are held, when
// the pair counts as pressed and released, and what a new "Options|Hot Key" value asks of
// the hook library. The Windows object (hot_key.h) loads the library and runs the callbacks
// these decisions name.
#include <cstdint>

namespace qlet::app {

class HotKeyState {
 public:
  // What one MsgHotKeyEvent asks for.
  enum class Effect {
    kIgnored,  // neither of the two keys
    kNone,     // a flag changed (or stayed), nothing to report
    kPress,    // both keys are held now: the press callback
    kRelease,  // one of them went up after the press: the release callback
  };
  // What SetKeys has to do with the library.
  enum class Step {
    kNothing,  // only the keys compared change
    kLoad,     // write the profile values, load, switch on
    kUnload,   // switch off, unload
  };

  // Stores `value` (low byte the first key, second byte the second) and says what the
  // library's state `loaded` (mapped, even when a switch-on failed) calls for.
  Step SetKeys(long value, bool loaded);
  // After a successful switch-on: no key down, no press reported.
  void ClearFlags();

  // One message of the hook library: the key is wParam's upper part, non-zero lower 16
  // bits mean down. The flags are updated before the effect is returned, so a callback
  // that runs a modal loop sees the next messages in the right state.
  Effect OnKeyEvent(std::uint64_t wParam);

  long value() const { return value_; }
  unsigned firstKey() const { return unsigned(value_) & 0xFF; }
  unsigned secondKey() const { return (unsigned(value_) >> 8) & 0xFF; }
  bool active() const { return active_; }

 private:
  long value_ = 0;
  bool firstDown_ = false, secondDown_ = false;
  bool active_ = false;
};

}  // namespace qlet::app

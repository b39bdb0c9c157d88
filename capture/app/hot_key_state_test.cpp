/*
 * Drives the hot key decisions with hand-made messages, with no window or hook library. The tests
 * cover the press and release sequence, the layout of wParam, the step asked of the library, and
 * what happens to the flags when keys change or the hook is switched on again.
 */
#include "capture/app/hot_key_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlet::app {
namespace {

using Effect = HotKeyState::Effect;
using Step = HotKeyState::Step;

// The Windows virtual-key codes. In the values below the low byte comes first: 0x1110 is Shift
// then Control, 0x1211 is Control then Alt.
constexpr unsigned kShift = 0x10, kControl = 0x11, kMenu = 0x12;

// One message of the hook library as it lays out wParam.
std::uint64_t keyEvent(unsigned key, bool down) {
  // Shift down is 0x100001 and Shift up is 0x100000.
  return (std::uint64_t(key) << 16) | (down ? 1 : 0);
}

// One message and the effect it must return, given the messages before it in the same row.
struct KeyEvent {
  unsigned key;
  bool down;
  Effect effect;
};

TEST(HotKeyState, PressAndReleaseOfTheShiftCtrlPair) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> events;
  } cases[] = {
      {"second key down presses, either up releases",
       {{kControl, true, Effect::kNone}, {kShift, true, Effect::kPress}, {kShift, false, Effect::kRelease},
        {kControl, false, Effect::kNone}}},
      {"the order of the two keys does not matter",
       {{kShift, true, Effect::kNone}, {kControl, true, Effect::kPress}, {kControl, false, Effect::kRelease}}},
      {"a third modifier is ignored and keeps the state",
       {{kControl, true, Effect::kNone}, {kMenu, true, Effect::kIgnored}, {kShift, true, Effect::kPress},
        {kMenu, false, Effect::kIgnored}, {kControl, false, Effect::kRelease}}},
      {"repeated downs while held report nothing more",
       {{kShift, true, Effect::kNone}, {kShift, true, Effect::kNone}, {kControl, true, Effect::kPress},
        {kControl, true, Effect::kNone}, {kShift, true, Effect::kNone}, {kShift, false, Effect::kRelease}}},
      {"a key let go before the other came down presses nothing",
       {{kShift, true, Effect::kNone}, {kShift, false, Effect::kNone}, {kControl, true, Effect::kNone},
        {kControl, false, Effect::kNone}}},
      {"the pair pressed again after a release presses again",
       {{kControl, true, Effect::kNone}, {kShift, true, Effect::kPress}, {kShift, false, Effect::kRelease},
        {kShift, true, Effect::kPress}, {kControl, false, Effect::kRelease}}},
      {"ups of keys never pressed change nothing",
       {{kShift, false, Effect::kNone}, {kControl, false, Effect::kNone}, {kControl, true, Effect::kNone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HotKeyState state;
    // A fresh state for each row, taken through the same two calls as a real switch-on.
    ASSERT_EQ(state.SetKeys(0x1110, false), Step::kLoad);
    state.ClearFlags();
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const KeyEvent& e = c.events[i];
      EXPECT_EQ(state.OnKeyEvent(keyEvent(e.key, e.down)), e.effect) << "event " << i;
    }
  }
}

TEST(HotKeyState, MessageLayout) {
  HotKeyState state;
  state.SetKeys(0x1110, false);
  // Any non-zero low word is a down.
  EXPECT_EQ(state.OnKeyEvent((std::uint64_t(kShift) << 16) | 0x8000), Effect::kNone);
  // The low byte of 0x0100 is zero, so this fails if only that byte is tested for down.
  EXPECT_EQ(state.OnKeyEvent((std::uint64_t(kControl) << 16) | 0x0100), Effect::kPress);
  // The key is everything above the low word: a code with more bits is another key.
  EXPECT_EQ(state.OnKeyEvent(std::uint64_t(0x10010) << 16), Effect::kIgnored);
  // Cut to 16 bits, 0x10010 would be Shift, and its zero low word an up; the pair still being
  // active shows that it was not taken for one.
  EXPECT_TRUE(state.active());
  EXPECT_EQ(state.OnKeyEvent(std::uint64_t(kShift) << 16), Effect::kRelease);
}

// The step depends only on whether the value is zero and whether the library is loaded; which keys
// are named does not matter, so even -1 asks for a load.
TEST(HotKeyState, SetKeysAsksTheLibraryOnlyAtTheEdges) {
  struct Case {
    long value;
    bool loaded;
    Step step;
  } cases[] = {
      {0x1110, false, Step::kLoad},   {0x1211, false, Step::kLoad},    {0x1110, true, Step::kNothing},
      {0, true, Step::kUnload},       {0, false, Step::kNothing},      {-1, false, Step::kLoad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.loaded ? " loaded" : " not loaded"));
    HotKeyState state;
    EXPECT_EQ(state.SetKeys(c.value, c.loaded), c.step);
    EXPECT_EQ(state.value(), c.value);
  }
}

TEST(HotKeyState, NewKeysWhileLoadedOnlyChangeWhatIsCompared) {
  HotKeyState state;
  state.SetKeys(0x1110, false);
  state.ClearFlags();
  // The library stays as it is and the flags are not cleared; only the two bytes compared with
  // each message change.
  EXPECT_EQ(state.SetKeys(0x1211, true), Step::kNothing);
  EXPECT_EQ(state.firstKey(), kControl);
  EXPECT_EQ(state.secondKey(), kMenu);
  // Shift belonged to the old pair, so it now counts as a third key.
  EXPECT_EQ(state.OnKeyEvent(keyEvent(kShift, true)), Effect::kIgnored);
  EXPECT_EQ(state.OnKeyEvent(keyEvent(kMenu, true)), Effect::kNone);
  EXPECT_EQ(state.OnKeyEvent(keyEvent(kControl, true)), Effect::kPress);
}

TEST(HotKeyState, SwitchOnStartsFromNoKeysDown) {
  // A press reported before the library was switched off must not survive into the next run.
  HotKeyState state;
  state.SetKeys(0x1110, false);
  state.OnKeyEvent(keyEvent(kShift, true));
  state.OnKeyEvent(keyEvent(kControl, true));
  ASSERT_TRUE(state.active());
  EXPECT_EQ(state.SetKeys(0, true), Step::kUnload);
  EXPECT_EQ(state.SetKeys(0x1110, false), Step::kLoad);
  // SetKeys leaves the flags alone, so this call is what resets them. Without it both keys would
  // still count as held, and the two downs below would return kNone instead of ending in a press.
  state.ClearFlags();
  EXPECT_FALSE(state.active());
  EXPECT_EQ(state.OnKeyEvent(keyEvent(kShift, true)), Effect::kNone);
  EXPECT_EQ(state.OnKeyEvent(keyEvent(kControl, true)), Effect::kPress);
}

}  // namespace
}  // namespace qlet::app

#pragma once

// What the program changes on the user's desktop for a moment (font smoothing during a
// selection) is put back even when the process ends on a fault or an error that nothing
// handled: an EndGuard holds the undo step while it lives, and the end of the process after
// such an error runs the undo steps of the guards still alive, newest first. A guard that goes
// out of scope normally runs nothing; its owner undoes its change itself.
#include <functional>

namespace qlet {

class EndGuard {
 public:
  explicit EndGuard(std::function<void()> undo);
  ~EndGuard();
  EndGuard(const EndGuard&) = delete;
  EndGuard& operator=(const EndGuard&) = delete;

 private:
  std::function<void()> undo_;
  EndGuard* older_;
  friend void RunEndGuards();
};

// Runs and forgets the undo steps of the living guards (the process is about to end). An undo
// step that throws is skipped.
void RunEndGuards();

}  // namespace qlet

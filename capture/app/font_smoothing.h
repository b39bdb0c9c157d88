#pragma once

// Font smoothing off for the time of a selection: antialiased text can never match a
// monochrome pattern. Whatever the kind of smoothing (standard or ClearType), it is switched
// off and the screen repainted; at the end the flag, the kind and the contrast come back. Should
// the process end on a fault meanwhile, they come back before it ends; should it be killed, the
// journal (smoothing_journal.h) brings them back at the next start.
#include <memory>
#include <optional>

#include "capture/app/smoothing_journal.h"
#include "capture/general/end_guard.h"

namespace qlet::app {

// The desktop's smoothing through SystemParametersInfo, stored in the user's profile and
// announced to every window (SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE), then repainted.
class SystemSmoothing : public SmoothingSetting {
 public:
  FontSmoothing current() override;
  void apply(const FontSmoothing& smoothing) override;
};

// Puts back the smoothing that a run killed during a selection left switched off. Called at
// start-up, once this is the only instance (another one may be selecting right now).
void RestoreSmoothingLeftOff();

class SmoothingOff {
 public:
  SmoothingOff();
  ~SmoothingOff();
  SmoothingOff(const SmoothingOff&) = delete;
  SmoothingOff& operator=(const SmoothingOff&) = delete;

  // Whether smoothing was on and was switched off.
  bool switched() const { return switch_ && switch_->switched(); }

 private:
  SystemSmoothing system_;
  std::optional<SmoothingSwitch> switch_;
  std::unique_ptr<EndGuard> guard_;
};

}  // namespace qlet::app

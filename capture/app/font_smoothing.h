#pragma once

// Font smoothing off for the time of a selection: antialiased text can never match a
// monochrome pattern. Whatever the kind of smoothing (standard or ClearType), it is switched
// off and the screen repainted; at the end the flag, the kind and the contrast come back. Should
// the process end on a fault meanwhile, they come back before it ends.
#include <memory>

#include "capture/general/end_guard.h"

namespace qlet::app {

class SmoothingOff {
 public:
  SmoothingOff();
  ~SmoothingOff();
  SmoothingOff(const SmoothingOff&) = delete;
  SmoothingOff& operator=(const SmoothingOff&) = delete;

  // Whether smoothing was on and was switched off.
  bool switched() const { return switched_; }

  struct Saved {
    unsigned type = 0, contrast = 0;
  };

 private:
  bool switched_ = false;
  Saved saved_;
  std::unique_ptr<EndGuard> guard_;
};

}  // namespace qlet::app

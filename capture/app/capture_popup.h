#pragma once

// The popup that opens next to a finished selection: the menu of the settings' "Action"
// section (CaptureMenu), the chosen action's Prepare while the selection is on screen and its
// Execute once it has gone. One per TrayApp; the menu is read at the first popup.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "capture/app/capture_actions.h"
#include "capture/app/capture_menu.h"

namespace qlet::app {

class CapturePopups {
 public:
  // `shown` sees every capture that gets a popup, before the menu opens: whatever the user
  // chooses, the capture happened (the recent captures keep its text).
  using CaptureShown = std::function<void(const Capture&)>;
  explicit CapturePopups(const CaptureActions& actions, CaptureShown shown = {})
      : actions_(actions), shown_(std::move(shown)) {}

  // Shows the popup for `capture` at the screen point (x, y). A choice records the item's use
  // (when its action counts it) and runs the action's Prepare. Returns the select-again flag.
  // An earlier popup still kept is dropped first, without its Execute.
  bool ShowCapturePopup(Capture capture, int x, int y);
  // Runs the chosen action's Execute (when something was chosen) and drops the popup.
  void FinishCapturePopup();

 private:
  struct Popup {
    Capture capture;
    std::uint32_t created = 0;
    CaptureAction* action = nullptr;
    std::string argument;
  };
  const CaptureActions& actions_;
  CaptureShown shown_;
  std::optional<CaptureMenu> menu_;
  std::optional<Popup> popup_;
};

}  // namespace qlet::app

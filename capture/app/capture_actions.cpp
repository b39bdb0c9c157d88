/*
 * Supplies the behaviour that an action inherits when it overrides nothing, and the lookup of
 * actions by name.
 */
#include "capture/app/capture_actions.h"

#include "capture/general/app_error.h"

namespace qlet::app {

std::string CaptureAction::Label(std::string_view, std::string_view, const Capture&) {
  return "+";
}

void CaptureAction::Prepare(Capture&, std::string_view) {}

void CaptureAction::Execute(Capture&, std::string_view) {
  QLET_ASSERT(false);  // an action that can be chosen does something
}

bool CaptureAction::CountsAsUse(std::string_view) {
  return true;
}

// The comparison is exact, including case; empty slots are skipped and the first match wins. The
// list keeps ownership.
CaptureAction* FindAction(const CaptureActions& actions, std::string_view name) {
  for (const auto& action : actions)
    if (action && action->name() == name) return action.get();
  return nullptr;
}

}  // namespace qlet::app

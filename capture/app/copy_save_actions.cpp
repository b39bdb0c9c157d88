#include "capture/app/copy_save_actions.h"

namespace qlet::app {
namespace {

// Greyed until it is built.
class PendingAction : public CaptureAction {
 public:
  using CaptureAction::CaptureAction;
  std::string Label(std::string_view, std::string_view, const Capture&) override { return "."; }
};

}  // namespace

std::unique_ptr<CaptureAction> MakeCopyAction() {
  return std::make_unique<PendingAction>("Copy");
}
std::unique_ptr<CaptureAction> MakeSaveAction() {
  return std::make_unique<PendingAction>("Save");
}

}  // namespace qlet::app

#include "capture/app/text_actions.h"

namespace qlet::app {
namespace {

// Greyed until it is built.
class PendingAction : public CaptureAction {
 public:
  using CaptureAction::CaptureAction;
  std::string Label(std::string_view, std::string_view, const Capture&) override { return "."; }
};

}  // namespace

std::unique_ptr<CaptureAction> MakeFontexAction() {
  return std::make_unique<PendingAction>("Fontex");
}
std::unique_ptr<CaptureAction> MakeSearchAction() {
  return std::make_unique<PendingAction>("Search");
}
std::unique_ptr<CaptureAction> MakeInetBrowseAction() {
  return std::make_unique<PendingAction>("InetBrowse");
}
std::unique_ptr<CaptureAction> MakeInetMailAction() {
  return std::make_unique<PendingAction>("InetMail");
}
std::unique_ptr<CaptureAction> MakeCountAction() {
  return std::make_unique<PendingAction>("Count");
}
std::unique_ptr<CaptureAction> MakeSumAction() {
  return std::make_unique<PendingAction>("Sum");
}
std::unique_ptr<CaptureAction> MakeEmailAction() {
  return std::make_unique<PendingAction>("Email");
}

}  // namespace qlet::app

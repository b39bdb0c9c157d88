#include "capture/app/copy_save_actions.h"

#include "capture/app/capture_popup.h"
#include "capture/recognition/out_text.h"

namespace qlet::app {
namespace {

// Greyed until it is built.
class PendingAction : public CaptureAction {
 public:
  using CaptureAction::CaptureAction;
  std::string Label(std::string_view, std::string_view, const Capture&) override { return "."; }
};

// For now every Copy item copies the plain text.
class PlainCopyAction : public CaptureAction {
 public:
  PlainCopyAction() : CaptureAction("Copy") {}
  void Prepare(Capture& capture, std::string_view) override {
    CopyTextToClipboard(RecordsToText(capture.records, "\r\n"));
  }
  void Execute(Capture&, std::string_view) override {}
};

}  // namespace

std::unique_ptr<CaptureAction> MakeCopyAction() {
  return std::make_unique<PlainCopyAction>();
}
std::unique_ptr<CaptureAction> MakeSaveAction() {
  return std::make_unique<PendingAction>("Save");
}

}  // namespace qlet::app

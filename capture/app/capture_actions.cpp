#include "capture/app/capture_actions.h"

#include "capture/app/commands.h"
#include "capture/general/app_error.h"

namespace qlet::app {

std::vector<std::unique_ptr<CaptureAction>> MakeCaptureActions(const CommandSink&) {
  std::vector<std::unique_ptr<CaptureAction>> actions;
  for (std::string_view name :
       {"Control", "Copy", "Fontex", "Search", "InetBrowse", "InetMail", "Count", "Sum", "Email", "Save", "Ad", "Dict"})
    actions.push_back(std::make_unique<CaptureAction>(name));
  return actions;
}

std::unique_ptr<Selection> CreateSelection(int mode) {
  QLET_ASSERT(mode >= kFirstSelectionMode && mode <= kLastSelectionMode);
  return nullptr;
}

void AnnounceFeature(std::string_view) {}

bool UninstallCommand(std::string_view) {
  return false;
}

}  // namespace qlet::app

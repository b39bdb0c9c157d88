#include "capture/app/capture_actions.h"

namespace qlet::app {

std::vector<std::unique_ptr<CaptureAction>> MakeCaptureActions(const CommandSink&) {
  std::vector<std::unique_ptr<CaptureAction>> actions;
  for (std::string_view name :
       {"Control", "Copy", "Fontex", "Search", "InetBrowse", "InetMail", "Count", "Sum", "Email", "Save", "Ad", "Dict"})
    actions.push_back(std::make_unique<CaptureAction>(name));
  return actions;
}

void AnnounceFeature(std::string_view) {}

bool UninstallCommand(std::string_view) {
  return false;
}

}  // namespace qlet::app

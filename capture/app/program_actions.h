#pragma once

// The capture popup's own actions: Control (the program's commands: select again, cancel, the
// web and mail links, help, Properties), Ad (a feature announcement by mail) and Dict (a
// placeholder with Ad's label).
#include <memory>

#include "capture/app/capture_actions.h"

namespace qlet::app {

std::unique_ptr<CaptureAction> MakeControlAction(CommandSink sink);
std::unique_ptr<CaptureAction> MakeAdAction();
std::unique_ptr<CaptureAction> MakeDictAction();

// The label of Ad and Dict: the label formatted with the captured text (its first 28
// characters and "..." from 30 characters on), enabled when there is text, greyed otherwise.
// A label that writes a field wider than kFormatFieldLimit raises kBadAnnouncementLabel.
inline constexpr char kBadAnnouncementLabel[] = "Incorrect menu item label %s - field wider than %d";
std::string AnnouncementLabel(std::string_view label, std::string_view text);

}  // namespace qlet::app

#pragma once

// The Copy and Save actions of the capture popup.
#include <memory>

#include "capture/app/capture_actions.h"

namespace qlet::app {

std::unique_ptr<CaptureAction> MakeCopyAction();
std::unique_ptr<CaptureAction> MakeSaveAction();

}  // namespace qlet::app

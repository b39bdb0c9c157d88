#pragma once

// The text actions of the capture popup: the font of the text, a web search, browsing or
// mailing an address found in the text, counting, summing, and mailing the capture.
#include <memory>

#include "capture/app/capture_actions.h"

namespace qlet::app {

std::unique_ptr<CaptureAction> MakeFontexAction();
std::unique_ptr<CaptureAction> MakeSearchAction();
std::unique_ptr<CaptureAction> MakeInetBrowseAction();
std::unique_ptr<CaptureAction> MakeInetMailAction();
std::unique_ptr<CaptureAction> MakeCountAction();
std::unique_ptr<CaptureAction> MakeSumAction();
std::unique_ptr<CaptureAction> MakeEmailAction();

}  // namespace qlet::app

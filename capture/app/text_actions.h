#pragma once

// The text actions of the capture popup: the font of the text, a web search, browsing or
// mailing an address found in the text, counting, summing, and mailing the capture.
//
// Each Label looks at the capture every time the popup opens and keeps what it found (the
// address, the numbers, the count or font text) for the Execute that follows. Addresses and
// mail leave through the hand-off (capture/general/handoff.h); what else the actions need of
// the system is behind TextActionSystem, which must outlive the actions.
#include <memory>
#include <string>

#include "capture/app/capture_actions.h"

namespace qlet::app {

// The number punctuation of the user's locale.
struct NumberPunctuation {
  std::string thousands;     // may be empty
  std::string decimal = ".";
};

class TextActionSystem {
 public:
  virtual ~TextActionSystem() = default;
  // Puts `text` on the clipboard as plain text; a clipboard that cannot be had is not reported.
  virtual void copyText(const std::string& text) = 0;
  virtual NumberPunctuation numberPunctuation() = 0;
  // The directory for temporary files and the Windows directory, each with a closing separator.
  virtual std::string temporaryDirectory() = 0;
  virtual std::string windowsDirectory() = 0;
};

// The Windows implementation (Q-Let only).
TextActionSystem& SystemTextActions();

std::unique_ptr<CaptureAction> MakeFontexAction(TextActionSystem& system);
// Argument "N,FORMAT": N 1 (every word required), 2 (the phrase) or 3 (the line as it is),
// FORMAT a web address without scheme with "%s" for the query.
std::unique_ptr<CaptureAction> MakeSearchAction();
std::unique_ptr<CaptureAction> MakeInetBrowseAction();
std::unique_ptr<CaptureAction> MakeInetMailAction();
std::unique_ptr<CaptureAction> MakeCountAction(TextActionSystem& system);
std::unique_ptr<CaptureAction> MakeSumAction(TextActionSystem& system);
// Argument "Text", "Gif", "TextAndGif" or "Support" (text, picture and settings file to the
// support address).
std::unique_ptr<CaptureAction> MakeEmailAction(TextActionSystem& system);

// A sum as the Sum item shows it: 16 significant digits before and after the point at most,
// without trailing zeros ("1232.5", "3", "-0.1").
std::string SumText(long double sum);

}  // namespace qlet::app

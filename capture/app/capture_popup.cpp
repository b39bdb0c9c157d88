/*
 * Carries one capture from the popup menu to its action, in two calls that share popup_.
 * ShowCapturePopup stores the capture there, blocks while the menu is open and prepares the chosen
 * action; FinishCapturePopup takes it out and executes. With nothing chosen, the stored action
 * stays null and the second call only cleans up.
 */
#include "capture/app/capture_popup.h"

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "capture/dialogs/popup_menu.h"

namespace qlet::app {

bool CapturePopups::ShowCapturePopup(Capture capture, int x, int y) {
  popup_.reset();
  if (!menu_) menu_ = CaptureMenu::Read(actions_);
  const auto now = std::uint32_t(std::time(nullptr));
  popup_.emplace(Popup{std::move(capture), now, nullptr, {}});
  if (shown_) shown_(popup_->capture);
  const ShownMenu shown = menu_->Show(popup_->capture);
  dialogs::PopupMenu menu = dialogs::MenuFromDescription(shown.description, shown.codes);
  for (int code : shown.disabled) menu.Enable(code, false);
  for (int code : shown.greyed) menu.Grey(code, true);
  const int chosen = menu.Track(x, y, TPM_RIGHTBUTTON);
  // Codes count from 1, so code 2 means items[1]; zero or less means nothing was chosen.
  if (chosen <= 0 || std::size_t(chosen) > shown.items.size()) return false;
  // A user cannot choose a greyed or disabled item; neither may a scripted answer.
  const auto listed = [chosen](const std::vector<int>& codes) {
    return std::find(codes.begin(), codes.end(), chosen) != codes.end();
  };
  if (listed(shown.disabled) || listed(shown.greyed)) return false;
  MenuItem& item = *shown.items[std::size_t(chosen) - 1];
  popup_->action = item.action;
  popup_->argument = item.argument;
  if (item.action->CountsAsUse(item.argument)) CaptureMenu::RecordUse(item, std::uint32_t(std::time(nullptr)));
  item.action->Prepare(popup_->capture, item.argument);
  return popup_->capture.selectAgain;
}

void CapturePopups::FinishCapturePopup() {
  std::optional<Popup> popup = std::move(popup_);
  // Moving from an optional leaves it engaged, so it must be reset explicitly.
  popup_.reset();
  if (popup && popup->action) popup->action->Execute(popup->capture, popup->argument);
}

}  // namespace qlet::app

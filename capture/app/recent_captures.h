#pragma once

// The right tray menu's "Recent Captures": the texts of the last captures (CaptureHistory)
// kept in their file, with the size "Options|History Size", the submenu that lists them and
// the commands that copy one or clear them. One per TrayApp; the size is read again at each
// capture and menu, so a changed setting counts from the next one on.
//
// A history that cannot be read or saved costs only the history: the reason goes to the log
// channel "History" whatever its level, and the capture or menu goes on.
#include <windows.h>

#include <string>

#include "capture/app/capture_actions.h"
#include "capture/app/capture_history.h"

namespace qlet::app {

class RecentCaptures {
 public:
  // Reads the history at `path` (a damaged file: an empty history); with size 0 the file is
  // removed instead.
  explicit RecentCaptures(std::string path);
  RecentCaptures(const RecentCaptures&) = delete;
  RecentCaptures& operator=(const RecentCaptures&) = delete;

  // Keeps the plain text of a finished capture (rows ending CR LF), and saves the history
  // when that changed it.
  void Record(const Capture& capture);
  // Puts the submenu into `trayMenu` after the item of `afterCode` (at the end when there is
  // none) and returns it; the tray menu owns it from then on. Null when the size is 0.
  HMENU AddSubmenu(HMENU trayMenu, int afterCode);
  // CmdClearHistory, or CmdRecentFirst..CmdRecentLast: the entry's text to the clipboard as
  // plain text (nothing for a code past the entries, as a remote command may send).
  void Command(int code);

  const CaptureHistory& history() const { return history_; }

 private:
  void readSize();
  void save();

  std::string path_;
  CaptureHistory history_;
};

// The items of a menu for the trace: "CODE[text]" each, "g" after the code when greyed, "|"
// for a separator.
std::string DescribeMenuItems(HMENU menu);

}  // namespace qlet::app

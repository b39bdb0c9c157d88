#pragma once

// The notification-area icon of the main window. Each icon takes the next number of a
// process-wide counter (from 2305) as its identifier and callback message. The shell may be
// busy at log-on: adding and removing are tried up to 30 times, 200 ms apart; an icon the
// shell never accepts is simply missing. When the taskbar is made again (Explorer restarted,
// "TaskbarCreated") the icon is added again.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "capture/dialogs/window.h"

namespace qlet::app {

class TrayIcon {
 public:
  // (mouse message of the callback's lParam, cursor position)
  using MouseCallback = std::function<void(UINT mouseMessage, POINT cursor)>;

  // `main` must outlive the icon; its handler table keeps only a weak link to it.
  TrayIcon(dialogs::Window& main, std::string_view tip, HICON icon, MouseCallback callback);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  UINT id() const;
  bool shown() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qlet::app

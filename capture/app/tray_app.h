#pragma once

// TrayApp: the hidden main window of the capture program for one run, with its tray icon and
// menus, the hot key, the capture actions and the command sink through which the Properties
// dialog and the capture popup issue commands. Every command goes through Dispatch.
//
// Single thread. Commands may open modal loops (dialogs, menus, the build) from inside the
// main window's handlers; the busy flags and the current selection guard against re-entry.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/app/capture_actions.h"
#include "capture/app/capture_popup.h"
#include "capture/app/dpi_offer.h"
#include "capture/app/hot_key.h"
#include "capture/app/recent_captures.h"
#include "capture/app/tray_icon.h"
#include "capture/dialogs/window.h"

class QKle;

namespace qlet::app {

// Paths made from the program's own path at start.
struct ProgramPaths {
  std::string executable;  // "C:\Q-Let\Q-Let.exe"
  std::string settings;    // "Q-Let.Ini", found by the profile functions in the Windows directory
  std::string hookLibrary;  // "C:\Q-Let\Q-LHook.dll"
};

class TrayApp {
 public:
  TrayApp(QKle& engine, ProgramPaths paths);
  ~TrayApp();
  TrayApp(const TrayApp&) = delete;
  TrayApp& operator=(const TrayApp&) = delete;

  // The main window's run after construction: hot key and auto start, the database, the
  // first-run help, then the message loop until WM_CLOSE or the window's end.
  void Run();

  // The command table; returns whether the code was handled. An unknown code is an internal
  // error.
  bool Dispatch(int code);
  // Builds, tracks and destroys a tray menu; returns the code chosen, 0 when dismissed.
  int ShowTrayMenu(bool right, int x, int y);
  // CmdApplySettings: the hot key from "Options|Hot Key" and the auto-start entry.
  void InstallHotKeyAndAutoStart();

  HWND window() const { return main_.handle(); }

 private:
  void commandFromSink(int code);
  void startSelection(int code);
  void buildDatabase();
  // Asks whether to rebuild the database for a screen at `screenDpi` when the loaded one was
  // drawn at another known DPI (DpiOffers); Yes builds at that DPI through the build dialog.
  void offerRebuildForDpi(int screenDpi);
  void editSettings();
  void fontReport();
  void linkItem(int code);
  void properties();
  void bringToFront();
  void onTrayMouse(UINT message, POINT cursor);

  QKle& engine_;
  ProgramPaths paths_;
  dialogs::Window main_;
  bool propertiesOpen_ = false;
  bool building_ = false;
  DpiOffers dpiOffers_;
  bool askingDpi_ = false;  // the question's box is open (its loop may see another capture)
  std::unique_ptr<Selection> selection_;
  CommandSink sink_;
  CaptureActions actions_;
  RecentCaptures recent_;
  CapturePopups popups_{actions_, [this](const Capture& capture) { recent_.Record(capture); }};
  std::unique_ptr<HotKey> hotKey_;
  std::unique_ptr<TrayIcon> trayIcon_;
};

}  // namespace qlet::app

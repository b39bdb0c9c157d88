#pragma once

// The link to the running mouse engine: the shared settings block, the engine's window, and
// starting and stopping the engine. Files are looked up in this program's folder.
#include <windows.h>

#include <optional>
#include <string>

#include "common/win32/unique_handle.h"
#include "mousecfg/core/shared_info.h"

namespace tarn {

// The path of `fileName` in the folder of this program.
std::wstring programFolderFile(const wchar_t* fileName);

enum class VersionCheck { kPassed, kNoLibrary, kConflict };
// Loads Tarn.dll from the program's folder and asks "TarnGetVer".
VersionCheck checkEngineVersion();

class EngineLink {
 public:
  EngineLink() = default;
  EngineLink(const EngineLink&) = delete;
  EngineLink& operator=(const EngineLink&) = delete;

  // Maps the block of a running engine; false if there is none.
  bool map();
  void close();
  bool isOpen() const { return bool(view_); }
  // Starts TarnHst.exe, waits until it is idle and maps its block.
  bool startEngine();

  SharedInfoView info() const { return SharedInfoView(view_.get()); }
  HWND engineWindow() const;
  bool engineRunning() const { return view_ && IsWindow(engineWindow()); }
  HWND configWindow() const;

  // The program name of a process, as the engine reports it.
  std::string queryProgram(DWORD processId) const;

  // Ends the engine of this block ("/Quit"): WM_CLOSE and up to 10 seconds' wait.
  void quitEngine() const;

 private:
  win32::UniqueKernelHandle mapping_;
  win32::UniqueMappedView view_;  // after the mapping: unmapped first
};

// The link of this run, for the pages and dialogs of the status window.
EngineLink& engineLink();

}  // namespace tarn

#pragma once

// The Windows programs' system services for the general library: message boxes owned by
// the current owner window, the debugger, sounds, the multimedia clock, stack traces, the
// hand-off of addresses and mail, and the fault handlers.
#include <windows.h>

#include "capture/general/handoff.h"
#include "capture/general/system_host.h"

namespace qlet {

class Win32SystemHost : public SystemHost {
 public:
  // Boxes are owned by this window (the program's main window; nullptr: none).
  void setOwner(HWND owner) { owner_ = owner; }

  int messageBox(std::string_view text, std::string_view title, unsigned type) override;
  void breakIntoDebugger() override;
  [[noreturn]] void endProcess(int exitCode) override;
  void playSound(Sound sound) override;
  void sleep(unsigned milliseconds) override;
  std::uint32_t milliseconds() override;
  std::string executablePath() override;
  // Walks the stack by hand: unwind data on 64-bit Windows, the frame-pointer chain on
  // 32-bit Windows.
  std::vector<std::uintptr_t> returnAddresses(unsigned count) override;
  std::uintptr_t moduleBase() override;
  std::string systemVersion() override;

 private:
  HWND owner_ = nullptr;
};

class Win32HandOff : public HandOffSystem {
 public:
  std::optional<std::string> browserCommand() override;
  void startCommand(const std::string& commandLine) override;
  bool urlHandler(const std::string& url) override;
  bool windows9x() override;
  std::string systemDirectory() override;
  std::optional<unsigned long> mapiSend(const MailMessage& message) override;
};

// Signals and structured exceptions report the fault and end the process. Install at start,
// restore at exit.
void InstallFaultHandlers();
void RestoreFaultHandlers();

}  // namespace qlet

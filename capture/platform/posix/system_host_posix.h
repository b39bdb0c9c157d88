#pragma once

// The system services of the general library on a desktop without Windows: boxes on
// stderr (answered with DefaultAnswer), stack traces from the C library, addresses and
// mail handed to the desktop's opener (xdg-open, xdg-email) started with an argument
// vector, never through a shell.
#include "capture/general/handoff.h"
#include "capture/general/system_host.h"

namespace qlet {

class PosixSystemHost : public SystemHost {
 public:
  int messageBox(std::string_view text, std::string_view title, unsigned type) override;
  void breakIntoDebugger() override;
  [[noreturn]] void endProcess(int exitCode) override;
  void playSound(Sound sound) override;
  void sleep(unsigned milliseconds) override;
  std::uint32_t milliseconds() override;
  std::string executablePath() override;
  std::vector<std::uintptr_t> returnAddresses(unsigned count) override;
  std::uintptr_t moduleBase() override;
  std::string systemVersion() override;
};

class PosixHandOff : public HandOffSystem {
 public:
  std::optional<std::string> browserCommand() override { return std::nullopt; }
  // Command lines are a Windows notion: nothing is started from one here.
  void startCommand(const std::string&) override {}
  bool urlHandler(const std::string& url) override;
  bool windows9x() override { return false; }
  std::string systemDirectory() override { return {}; }
  std::optional<unsigned long> mapiSend(const MailMessage& message) override;
};

// Runs `argv` (argv[0] looked up in PATH) without a shell and waits for it; returns its
// exit status, or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv);

void InstallFaultHandlers();
void RestoreFaultHandlers();

}  // namespace qlet

#pragma once

// The few operating-system services that the general library uses besides the settings
// store: message boxes, the debugger, ending the process, sounds, pauses and the clock.
//
// The program installs the platform's host at start (capture/platform/*/system_host_*.h);
// tests install a fake that answers message boxes. Until a host is installed the headless
// host answers every box with DefaultAnswer (writing the box to stderr), never
// breaks into a debugger, plays no sounds and ends the process with std::exit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlet {

// Message box types and answers, the values of the Win32 API.
namespace mb {
inline constexpr unsigned kOk = 0x0, kOkCancel = 0x1, kYesNo = 0x4;
inline constexpr unsigned kIconHand = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30,
                          kIconInformation = 0x40;
inline constexpr unsigned kIconError = kIconHand;
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
}  // namespace mb

// System sounds of Beeps.
enum class Sound { Exclamation, Asterisk, SimpleBeep, Question, Default, Stop };

class SystemHost {
 public:
  virtual ~SystemHost() = default;

  // Shows a box owned by the current owner window; returns the button pressed.
  virtual int messageBox(std::string_view text, std::string_view title, unsigned type) = 0;
  // Breaks into an attached debugger; returns when none is attached.
  virtual void breakIntoDebugger() = 0;
  // Ends the process after an error that cannot be handled.
  [[noreturn]] virtual void endProcess(int exitCode) = 0;
  virtual void playSound(Sound sound) = 0;
  virtual void sleep(unsigned milliseconds) = 0;
  // A millisecond clock (the multimedia clock on Windows).
  virtual std::uint32_t milliseconds() = 0;
  // The executable's full path ("C:\\Q-Let\\Q-Let.exe").
  virtual std::string executablePath() = 0;
  // Return addresses of the calling thread's stack, innermost first, at most `count`; the
  // first is in the caller of the caller (the trace function's caller).
  virtual std::vector<std::uintptr_t> returnAddresses(unsigned count) = 0;
  // Where the executable's image lies in memory, the origin of the addresses in its symbol
  // file: the module handle on Windows, the loader's offset of a position-independent
  // program elsewhere. 0 when there is no image to name (tests, tools without symbols).
  virtual std::uintptr_t moduleBase() { return 0; }
  // The operating system and its version, for reports: "Windows 10 10.00 build 19045 "
  // (WindowsVersionText), "Linux 6.1.0"; "unknown" when it cannot be told.
  virtual std::string systemVersion() { return "unknown"; }
};

// The answer that does nothing: OK for OK boxes, Cancel for OK/Cancel, No for Yes/No.
int DefaultAnswer(unsigned type);

// Replaces the process-wide host and returns the previous one; nullptr restores the
// headless host. The host must outlive its installation.
SystemHost* SetSystemHost(SystemHost* host);
SystemHost& Host();

}  // namespace qlet

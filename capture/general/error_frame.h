#pragma once

// Catch points of AppError.
//
//   ErrorFrame frame;
//   if (!frame.Try([&] { loadHook(); })) {
//     if (!frame.error().is(kCannotLoadHotkey)) frame.Rethrow();
//     ...handle...
//   }
//
// Frames nest strictly (stack objects). A raise inside Try unwinds to the frame, which then
// holds the error until it closes: while it does, an error raised in its handling counts as
// a nested error (a prompt, then the end of the process). The program's outermost frame
// (OutermostFrame, made by the entry point) shows what reaches it and ends the process;
// without one, an error that leaves every frame is an ordinary C++ exception for the caller
// (tools and tests).
#include <optional>
#include <utility>

#include "capture/general/app_error.h"

namespace qlet {

class ErrorFrame {
 public:
  ErrorFrame();
  ~ErrorFrame();
  ErrorFrame(const ErrorFrame&) = delete;
  ErrorFrame& operator=(const ErrorFrame&) = delete;

  // Runs `body`; returns false when an AppError raised in it reached this frame.
  template <typename Body>
  bool Try(Body&& body) {
    try {
      std::forward<Body>(body)();
      return true;
    } catch (const AppError& error) {
      take(error);
      return false;
    }
  }

  // True once after an error reached the frame.
  bool Caught() { return std::exchange(caught_, false); }
  // The error that reached the frame (valid after Try returned false).
  const AppError& error() const { return *held_; }
  // Passes the error on to the enclosing frame with its identity and text. The frame is
  // closed from now on.
  [[noreturn]] void Rethrow();

 private:
  friend class ErrorFrames;
  friend class OutermostFrame;
  void take(const AppError& error);

  ErrorFrame* enclosing_;
  std::optional<AppError> held_;
  bool caught_ = false;
  bool open_ = true;
  bool outermost_ = false;
};

// The program's outermost frame: an error that reaches it is shown (ShowError) and ends the
// process. Made once by the entry point, before anything can raise.
class OutermostFrame {
 public:
  OutermostFrame();
  ~OutermostFrame();
  OutermostFrame(const OutermostFrame&) = delete;
  OutermostFrame& operator=(const OutermostFrame&) = delete;

  // Runs the program's body; an error that leaves it is shown and ends the process.
  template <typename Body>
  int Run(Body&& body) {
    try {
      return std::forward<Body>(body)();
    } catch (const AppError& error) {
      endWith(error);
    }
  }

 private:
  [[noreturn]] void endWith(const AppError& error);
  ErrorFrame frame_;
};

// The count of errors being raised at this moment (0 when idle).
int RaiseNesting();

// A message box with the error text, the caption "%s error" (the executable's file name)
// and the stop icon; internal errors were shown by their prompt and are not shown again.
void ShowError(const AppError& error);
// The same box with the caption "%s warning".
void ShowWarning(std::string_view identity, std::string_view text);

// Flags of BackTrace: bit 1 address, bit 2 module, bit 4 source line, bit 8 function.
inline constexpr unsigned kTraceAddress = 1, kTraceModule = 2, kTraceLine = 4, kTraceFunction = 8;
// The return addresses of up to 31 frames from the caller, each entry starting with
// `separator`. With the program's symbol file (NAME.dat beside the executable, else the file
// named by "?Options|Trace path|") the flags choose what each entry shows of the function
// that holds the address: its address, the module name, the function's name and the source
// line of the call ("line general/log.cpp:120"). Entries it cannot name, and every entry
// without a usable file, are "0x%08X <?>" (just the address for kTraceFunction alone). A missing or damaged file only
// costs the names.
std::string BackTrace(unsigned flags, std::string_view separator);
// Forgets the symbol file read by the first trace, so that the next trace reads it again
// (after the executable or its host changed: tests).
void ReloadTraceSymbols();
// Reads the symbol file beside the executable now rather than at the first trace, which may
// come from a fault handler in a damaged process. The fault handlers' installation calls it.
void PreloadTraceSymbols();

}  // namespace qlet

#pragma once

// The capture program's errors.
//
// An error is an AppError exception with an identity, a text and a back trace. Every raise
// site names its error by a message format that belongs to it (its identity); catch sites
// compare identities (AppError::is), never texts. Internal errors (broken preconditions,
// failed checks, faults) have the seven identities below; raising one first runs the
// report step: the trap prompt, then an optional mail report (error_report.cpp).
//
// Errors unwind to the innermost ErrorFrame (error_frame.h). Library code that runs
// outside any frame (tools, tests) simply sees the AppError exception.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "capture/general/format.h"

namespace qlet {

// Identities of the internal errors; each is also the text of its trap prompt.
inline constexpr char kAssertionFailed[] =
    "Internal error. Trap to the debugger?\n\nAssertion failed at '%s' line %d\n";
inline constexpr char kCheckFailed[] =
    "Internal error. Trap to the debugger?\n\nCheck failed at '%s' line %d\n";
inline constexpr char kAbortedBySignal[] =
    "Internal error. Trap to the debugger?\n\nAborted by signal '%s'\n";
inline constexpr char kAccessFault[] =
    "Internal error. Trap to the debugger?\n\nGeneral Protection Fault '%s' occured at 0x%08X\n";
inline constexpr char kNotImplemented[] =
    "Internal error. Trap to the debugger?\n\nAttempt to use non implemented feature\nat '%s' line %d\n";
inline constexpr char kNestedError[] = "Nested internal error. Trap to the debugger?";
inline constexpr char kTripleNested[] =
    "Internal error. Trap to the debugger?\n\nTriple nested error\nCannot refine details\n";

inline constexpr char kNotEnoughMemory[] = "Not enough memory";

enum class ErrorKind { Plain, Assertion, Check, Signal, AccessFault, NotImplemented, Nested, TripleNested };

class AppError : public std::exception {
 public:
  AppError(std::string_view identity, std::string text, std::string trace = {});

  const std::string& identity() const { return identity_; }
  const std::string& text() const { return text_; }
  // Back trace at the raise point (entries start with "\r\n"), empty when none was taken.
  const std::string& trace() const { return trace_; }
  bool is(std::string_view identity) const { return identity_ == identity; }
  ErrorKind kind() const;
  bool internal() const { return kind() != ErrorKind::Plain; }
  const char* what() const noexcept override { return text_.c_str(); }

  void setTrace(std::string trace) { trace_ = std::move(trace); }

 private:
  std::string identity_;
  std::string text_;
  std::string trace_;
};

// Formats `identity` with `args` and raises it.
template <typename... Args>
[[noreturn]] void Raise(std::string_view identity, const Args&... args);
// Raises `identity` with a ready text (re-raising, file errors).
[[noreturn]] void RaiseText(std::string_view identity, std::string text);
// Raises an error that was caught before, keeping identity and text.
[[noreturn]] void RaiseAgain(const AppError& error);

// The internal kinds. `file` is a source path; only its last folder and name are used.
[[noreturn]] void Assert(const char* file, int line);
[[noreturn]] void Check(const char* file, int line);
[[noreturn]] void NotImplemented(const char* file, int line);
// `name` is the signal's description, for example "Abnormal termination (SIGABRT)".
[[noreturn]] void RaiseSignal(std::string_view name);
// `name` is the exception's name, `address` the faulting address.
[[noreturn]] void RaiseAccessFault(std::string_view name, std::uint32_t address);

template <typename... Args>
[[noreturn]] void Raise(std::string_view identity, const Args&... args) {
  RaiseText(identity, Format(identity, args...));
}

}  // namespace qlet

// Broken preconditions and failed checks of this program's own code.
#define QLET_ASSERT(condition) ((condition) ? void(0) : ::qlet::Assert(__FILE__, __LINE__))
#define QLET_CHECK(condition) ((condition) ? void(0) : ::qlet::Check(__FILE__, __LINE__))
#define QLET_NOT_IMPLEMENTED() ::qlet::NotImplemented(__FILE__, __LINE__)

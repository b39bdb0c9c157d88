#pragma once

// Faults: signals and structured exceptions. Their handlers cannot unwind a C++ exception
// through the faulting code, so a fault is reported (trap prompt, mail report) and the
// process ends cleanly (ReportFaultAndEnd). The handlers themselves are installed by the
// platform layer (capture/platform/*/faults_*.cpp).
#include <cstdint>
#include <string>
#include <string_view>

namespace qlet {

// The signal names of the report: "Abnormal termination (SIGABRT)"; "Unknown signal" for
// numbers that are not among SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM, SIGBREAK, SIGABRT.
std::string SignalName(int signal);

// The name of a structured exception: "Integer divide by 0", "unknown %u"; for access
// violations (0xC0000005) "Attempt to write at 0x%08X" / "Attempt to read at 0x%08X" when
// the exception has more than one parameter (`write` and `dataAddress` from them), else
// "Access violation".
std::string ExceptionName(std::uint32_t code, int parameterCount, bool write, std::uint64_t dataAddress);

// Breakpoint (0x80000003) and unwind (0xC0000027) pass through the exception handler.
bool PassesThrough(std::uint32_t code);

// Reports a fault like the raise of the signal or access-fault kind and ends the process.
[[noreturn]] void ReportSignalAndEnd(std::string_view name);
[[noreturn]] void ReportAccessFaultAndEnd(std::string_view name, std::uint32_t address);

}  // namespace qlet

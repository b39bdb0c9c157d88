/*
 * Gives readable names to signals and exception codes, and ends the process once a fault is
 * reported. The two reporting functions raise the fault as an internal error, which brings the
 * usual prompt and report, then drop the exception and call EndAfterFault.
 */
#include "capture/general/faults.h"

#include <csignal>
#include <cstdlib>

#include "capture/general/error_internal.h"
#include "capture/general/format.h"

namespace qlet {

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Interrupt request (SIGINT)";
    case SIGILL:
      return "Illegal instruction (SIGILL)";
    case SIGFPE:
      return "FPU error (SIGFPE)";
    case SIGSEGV:
      return "Illegal storage access (SIGSEGV)";
    case SIGTERM:
      return "Termination request (SIGTERM)";
#ifdef SIGBREAK
    // Not a standard C signal, hence the guard; the Windows runtime defines it.
    case SIGBREAK:
      return "Ctrl-Break sequence (SIGBREAK)";
#endif
    case SIGABRT:
      return "Abnormal termination (SIGABRT)";
    default:
      return "Unknown signal";
  }
}

std::string ExceptionName(std::uint32_t code, int parameterCount, bool write, std::uint64_t dataAddress) {
  switch (code) {
    case 0x80000001:
      return "Guard page";
    case 0x80000002:
      return "Datatype misalignment";
    case 0x80000003:
      return "Breakpoint";
    case 0x80000004:
      return "Single step";
    case 0xC0000005:
      // The direction and the data address are used only when the exception came with at least two
      // parameters. A write to 0x10 then reads "Attempt to write at 0x00000010".
      if (parameterCount > 1)
        return Format(write ? "Attempt to write at 0x%08llX" : "Attempt to read at 0x%08llX",
                      (unsigned long long)dataAddress);
      return "Access violation";
    case 0xC0000006:
      return "In page error";
    case 0xC0000008:
      return "Invalid handle";
    case 0xC000001D:
      return "Illegal instruction";
    case 0xC0000025:
      return "Noncontinuable exception";
    case 0xC0000026:
      return "Invalid disposition";
    case 0xC000008C:
      return "Array bounds exceed";
    case 0xC000008D:
      return "FPU denormal operand";
    case 0xC000008E:
      return "FPU divide by 0";
    case 0xC000008F:
      return "FPU inexact result";
    case 0xC0000090:
      return "PPU invalid operation";
    case 0xC0000091:
      return "FPU overflow";
    case 0xC0000092:
      return "FPU stack check";
    case 0xC0000093:
      return "FPU underflow";
    case 0xC0000094:
      return "Integer divide by 0";
    case 0xC0000095:
      return "Integer overflow";
    case 0xC0000096:
      return "Privileged instruction";
    case 0xC00000FD:
      return "Stack overflow";
    default:
      // The code is printed in decimal: 0xC0000027 gives "unknown 3221225511".
      return Format("unknown %u", code);
  }
}

bool PassesThrough(std::uint32_t code) {
  // The first code is the one named "Breakpoint" above.
  return code == 0x80000003 || code == 0xC0000027;
}

void ReportSignalAndEnd(std::string_view name) {
  try {
    RaiseSignal(name);
  } catch (...) {
  }
  EndAfterFault();
}

void ReportAccessFaultAndEnd(std::string_view name, std::uint32_t address) {
  try {
    RaiseAccessFault(name, address);
  } catch (...) {
  }
  EndAfterFault();
}

}  // namespace qlet

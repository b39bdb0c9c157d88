#pragma once

// Shared by the raise functions and the error frames; not for callers.
#include <cstdint>
#include <string>

#include "capture/general/app_error.h"

namespace qlet {

// What the report step needs to know about an internal error.
struct InternalReport {
  ErrorKind kind = ErrorKind::Plain;
  std::string file;  // assertion, check, not implemented
  int line = 0;
  std::string name;  // signal or exception name
  std::uint32_t address = 0;
};

// "folder/name.cpp": the last folder and the file name of a source path, as prompts, keys
// and reports name a source file.
std::string ShortSource(std::string_view path);

// Ends the process after a fault was reported.
[[noreturn]] void EndAfterFault();

// The raise: nesting counter, trace, report step, then the throw (or the end of the
// process under the nesting rules).
[[noreturn]] void RaiseError(const InternalReport& report, AppError error);

}  // namespace qlet

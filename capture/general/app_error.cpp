#include "capture/general/app_error.h"

#include "capture/general/error_internal.h"

namespace qlet {

AppError::AppError(std::string_view identity, std::string text, std::string trace)
    : identity_(identity), text_(std::move(text)), trace_(std::move(trace)) {}

ErrorKind AppError::kind() const {
  if (is(kAssertionFailed)) return ErrorKind::Assertion;
  if (is(kCheckFailed)) return ErrorKind::Check;
  if (is(kAbortedBySignal)) return ErrorKind::Signal;
  if (is(kAccessFault)) return ErrorKind::AccessFault;
  if (is(kNotImplemented)) return ErrorKind::NotImplemented;
  if (is(kNestedError)) return ErrorKind::Nested;
  if (is(kTripleNested)) return ErrorKind::TripleNested;
  return ErrorKind::Plain;
}

void RaiseText(std::string_view identity, std::string text) {
  RaiseError(InternalReport{}, AppError(identity, std::move(text)));
}

void RaiseAgain(const AppError& error) {
  RaiseError(InternalReport{}, AppError(error.identity(), error.text()));
}

void Assert(const char* file, int line) {
  InternalReport report{ErrorKind::Assertion, file ? file : "", line, {}, 0};
  RaiseError(report, AppError(kAssertionFailed, Format(kAssertionFailed, report.file, line)));
}

void Check(const char* file, int line) {
  InternalReport report{ErrorKind::Check, file ? file : "", line, {}, 0};
  RaiseError(report, AppError(kCheckFailed, Format(kCheckFailed, report.file, line)));
}

void NotImplemented(const char* file, int line) {
  InternalReport report{ErrorKind::NotImplemented, file ? file : "", line, {}, 0};
  RaiseError(report, AppError(kNotImplemented, Format(kNotImplemented, report.file, line)));
}

void RaiseSignal(std::string_view name) {
  InternalReport report{ErrorKind::Signal, {}, 0, std::string(name), 0};
  RaiseError(report, AppError(kAbortedBySignal, Format(kAbortedBySignal, name)));
}

void RaiseAccessFault(std::string_view name, std::uint32_t address) {
  InternalReport report{ErrorKind::AccessFault, {}, 0, std::string(name), address};
  RaiseError(report, AppError(kAccessFault, Format(kAccessFault, name, address)));
}

}  // namespace qlet

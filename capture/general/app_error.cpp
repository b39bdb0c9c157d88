/*
 * Turns a failure into an AppError and passes it to RaiseError with an InternalReport, which for
 * internal failures says where or how they happened. The internal raisers use one constant both as
 * the identity that is() compares and as the format of the text, so its placeholders must match
 * the arguments given here.
 */
#include "capture/general/app_error.h"

#include "capture/general/error_internal.h"

namespace qlet {

// Keeps the last folder and the name, joined by a forward slash: "src\patterns\bitmap.cpp" becomes
// "patterns/bitmap.cpp". A path without a slash is returned unchanged.
std::string ShortSource(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return std::string(path);
  // With the only slash at 0, slash - 1 would wrap round and the search would find that slash
  // again, turning "/a.cpp" into "a.cpp/a.cpp".
  const std::size_t folder = slash == 0 ? std::string_view::npos : path.find_last_of("/\\", slash - 1);
  const std::string_view name = path.substr(slash + 1);
  const std::string_view dir =
      folder == std::string_view::npos ? path.substr(0, slash) : path.substr(folder + 1, slash - folder - 1);
  return std::string(dir) + "/" + std::string(name);
}

AppError::AppError(std::string_view identity, std::string text, std::string trace)
    : identity_(identity), text_(std::move(text)), trace_(std::move(trace)) {}

// The kind is derived from the identity alone, so an error raised again keeps it.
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
  // The earlier back trace is not copied; the new error starts with an empty one.
  RaiseError(InternalReport{}, AppError(error.identity(), error.text()));
}

void Assert(const char* file, int line) {
  InternalReport report{ErrorKind::Assertion, ShortSource(file ? file : ""), line, {}, 0};
  RaiseError(report, AppError(kAssertionFailed, Format(kAssertionFailed, report.file, line)));
}

void Check(const char* file, int line) {
  InternalReport report{ErrorKind::Check, ShortSource(file ? file : ""), line, {}, 0};
  RaiseError(report, AppError(kCheckFailed, Format(kCheckFailed, report.file, line)));
}

void NotImplemented(const char* file, int line) {
  InternalReport report{ErrorKind::NotImplemented, ShortSource(file ? file : ""), line, {}, 0};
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

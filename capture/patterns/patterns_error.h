#pragma once

#include <string>

#include "capture/general/app_error.h"

// Errors of the pattern library: AppErrors of the general library, so the program's error
// frames catch them like any other. A raise names its error by the message format that belongs
// to it (its identity); catch sites compare identities (is()), never texts.
namespace patterns {

inline constexpr char kBadBitmapFormat[] = "Bad bitmap file format";
inline constexpr char kBitmapTooLarge[] = "Bitmap is too large";
inline constexpr char kCantCreateFile[] = "Can't create file";
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kDiskFull[] = "Disk full on file write";
inline constexpr char kPictureTooLargeForGif[] = "Picture is too large for GIF";
// A broken precondition inside the engine (a bug, never bad input).
inline constexpr const char* kAssertion = qlet::kAssertionFailed;

class Error : public qlet::AppError {
 public:
  Error(const char* identity, const std::string& text) : qlet::AppError(identity, text) {}
  explicit Error(const char* identity) : Error(identity, identity) {}
};

// Raises the file error `identity` decorated with the file name ("%s: %s").
[[noreturn]] void raiseFileError(const char* identity, const std::string& path);
[[noreturn]] void raiseAssertion(const char* file, int line);

}  // namespace patterns

#define QASSERT(cond) ((cond) ? static_cast<void>(0) : ::patterns::raiseAssertion(__FILE__, __LINE__))

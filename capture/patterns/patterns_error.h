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

class Error : public qlet::AppError {
 public:
  Error(const char* identity, const std::string& text) : qlet::AppError(identity, text) {}
  explicit Error(const char* identity) : Error(identity, identity) {}
};

// Raises the file error `identity` decorated with the file name ("%s: %s").
[[noreturn]] void raiseFileError(const char* identity, const std::string& path);

}  // namespace patterns


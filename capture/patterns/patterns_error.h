#pragma once

#include <stdexcept>
#include <string>

// Errors of the pattern library. Identities are inline arrays, so each has one address in the
// whole program and identities compare by address.
//
// A raise names its error by the message format that belongs to it (its identity); catch
// sites compare identity() with the format they expect, never the text. This stays a small
// local type until the general library's AppError is shared by every library; the identities
// below are the ones the rest of the program compares against.
namespace patterns {

inline constexpr char kBadBitmapFormat[] = "Bad bitmap file format";
inline constexpr char kBitmapTooLarge[] = "Bitmap is too large";
inline constexpr char kCantCreateFile[] = "Can't create file";
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kDiskFull[] = "Disk full on file write";
inline constexpr char kPictureTooLargeForGif[] = "Picture is too large for GIF";
// A broken precondition inside the engine (a bug, never bad input).
inline constexpr char kAssertion[] =
    "Internal error. Trap to the debugger?\n\nAssertion failed at '%s' line %d\n";

class Error : public std::runtime_error {
 public:
  Error(const char* identity, const std::string& text) : std::runtime_error(text), identity_(identity) {}
  explicit Error(const char* identity) : Error(identity, identity) {}
  const char* identity() const { return identity_; }
  bool is(const char* identity) const { return identity_ == identity; }

 private:
  const char* identity_;
};

// Raises the file error `identity` decorated with the file name ("%s: %s").
[[noreturn]] void raiseFileError(const char* identity, const std::string& path);
[[noreturn]] void raiseAssertion(const char* file, int line);

}  // namespace patterns

#define QASSERT(cond) ((cond) ? static_cast<void>(0) : ::patterns::raiseAssertion(__FILE__, __LINE__))

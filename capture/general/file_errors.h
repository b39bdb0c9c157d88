#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qlet {

// File errors: the identities, and the decoration of their texts with file and position.
namespace file_error {
inline constexpr char kSeek[] = "File seek error", kCreate[] = "Can't create file",
                      kBadName[] = "Bad file name", kNotFound[] = "File not found",
                      kInvalid[] = "File is invalid", kDamaged[] = "File damaged", kEmpty[] = "File is empty",
                      kUnsupported[] = "File format is not supported", kDelete[] = "Cannot delete file",
                      kFlush[] = "Cannot flush file", kClose[] = "Cannot close file",
                      kDiskFull[] = "Disk full on file write", kTooLong[] = "File is too long",
                      kTooShort[] = "File is too short";
}  // namespace file_error

// "%s (%d/%d): %s" and its shorter forms; empty `file` and zero line or column are unknown.
std::string DecorateFileError(std::string_view text, std::string_view file, int line, int column);

// Raises file errors for one file object; in deferred mode the first error is kept and
// raised at the next operation (Check) instead.
class FileErrors {
 public:
  explicit FileErrors(std::string file, bool deferred = false)
      : file_(std::move(file)), deferred_(deferred) {}
  void Raise(std::string_view identity, int line = 0, int column = 0);
  // Raises the kept error, if any; call at the start of each operation.
  void Check();

 private:
  std::string file_;
  bool deferred_;
  std::string pendingIdentity_, pendingText_;
};

}  // namespace qlet

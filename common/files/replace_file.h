#pragma once

// The one way our programs replace a file: the new content goes to a temporary file beside
// the target (the target's name with ".~tmp" appended), is flushed to the disk, and only then
// takes the target's place in one step (Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH; elsewhere rename(2)). A reader sees the old file or the new one,
// never a mixture; on any failure the target keeps its old content and the temporary file is
// removed.
//
// Paths are std::filesystem::path (wide on Windows); pathFromNative turns a file name in the
// program's own code page into one. Not thread-safe per object; different objects may be used
// on different threads.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace qlet::files {

// The step of a replacement that failed.
enum class ReplaceStep { kNone, kCreate, kWrite, kReplace };

// Success, or the failed step with the system's reason.
struct ReplaceResult {
  ReplaceStep failed = ReplaceStep::kNone;
  std::error_code error;
  explicit operator bool() const { return failed == ReplaceStep::kNone; }
};

// The temporary file of `target`, in the same folder.
std::filesystem::path temporaryFileFor(const std::filesystem::path& target);

// A file name in the program's own code page (the ANSI code page on Windows) as a path.
std::filesystem::path pathFromNative(const std::string& name);

// The new content of one file, written piece by piece (with seeks, for formats whose header
// is known last). Creating it creates the temporary file; commit() puts it in the target's
// place. An object destroyed without a successful commit() removes the temporary file and
// leaves the target untouched. After any failure every further call fails at once.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::filesystem::path target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Whether the temporary file is open for writing (false after a failure or commit()).
  bool isOpen() const { return file_ != nullptr; }
  // The first failure so far (kCreate when the temporary file could not be created).
  const ReplaceResult& status() const { return status_; }

  bool write(std::span<const std::uint8_t> bytes);
  bool write(std::string_view bytes) {
    return write(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  // Moves the write position to `offset` bytes from the start.
  bool seek(std::uint64_t offset);
  // The write position, in bytes from the start.
  std::uint64_t position() const { return position_; }

  // Flushes the content to the disk, closes it and puts it in the target's place.
  ReplaceResult commit();

  const std::filesystem::path& target() const { return target_; }

 private:
  ReplaceResult fail(ReplaceStep step, std::error_code error);
  void abandon();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  std::uint64_t position_ = 0;
  std::uint64_t written_ = 0;  // bytes handed to the file so far, for the fault seam
  ReplaceResult status_;
};

// The whole new content of `target` in one call.
ReplaceResult replaceFileContent(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
inline ReplaceResult replaceFileContent(const std::filesystem::path& target, std::string_view bytes) {
  return replaceFileContent(target, std::span<const std::uint8_t>(
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace qlet::files

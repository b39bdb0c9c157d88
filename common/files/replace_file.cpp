/*
 * Carries a target's new content through a temporary sibling: the constructor opens it, write and
 * seek fill it, and commit flushes, closes and moves it over the target. A non-null file_ means
 * the replacement is still under way; once it is null, later calls return early. The first failure
 * stays in status_, so a caller may ignore results until commit reports it. A fault pointer kept
 * per thread can make creating, writing or moving fail.
 */
#include "common/files/replace_file.h"

#include <cerrno>
#include <climits>
#include <utility>

#include "common/files/file_faults.h"
#include "common/files/replace_file_os.h"

namespace qlet::files {
namespace {

// The faults that a test installed on this thread; null in a program.
thread_local const FileFaults* tFaults = nullptr;

// The fallback covers a failure that left errno at 0, which would otherwise give an error code
// that reads as success. Callers clear errno first, so an older error is not reported.
std::error_code errnoOr(std::errc fallback) {
  return errno != 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(fallback);
}

}  // namespace

// Keeping the previous pointer lets scopes nest, provided they end in reverse order on the thread
// that created them.
ScopedFileFaults::ScopedFileFaults(const FileFaults& faults) : previous_(tFaults) {
  tFaults = &faults;
}
ScopedFileFaults::~ScopedFileFaults() {
  tFaults = previous_;
}

std::filesystem::path temporaryFileFor(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".~tmp";
  return temporary;
}

// target_ is declared before temporary_, so it is already set when the temporary name is derived
// from it.
ReplacingFile::ReplacingFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(temporaryFileFor(target_)) {
  if (tFaults && tFaults->failCreate) {
    status_ = {ReplaceStep::kCreate, std::make_error_code(std::errc::permission_denied)};
    return;
  }
  std::error_code error;
  file_ = os::createForWriting(temporary_, error);
  if (!file_) status_ = {ReplaceStep::kCreate, error};
}

ReplacingFile::~ReplacingFile() {
  abandon();
}

// Closes before removing, since Windows does not normally delete a file that is open. With file_
// null this does nothing, so destruction after commit is harmless.
void ReplacingFile::abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

ReplaceResult ReplacingFile::fail(ReplaceStep step, std::error_code error) {
  abandon();
  // A true status_ means no failure so far; a later error never overwrites the first one.
  if (status_) status_ = {step, error};
  return status_;
}

bool ReplacingFile::write(std::span<const std::uint8_t> bytes) {
  if (!file_) return false;
  std::size_t allowed = bytes.size();
  if (tFaults && tFaults->failWriteAtByte) {
    // With a fault at byte 5 and 43 bytes to write, room and allowed are 5: five bytes really
    // reach the file, then 5 != 43 reports a full disk. written_ ignores seeks, so overwritten
    // bytes count again.
    const std::uint64_t room =
        *tFaults->failWriteAtByte > written_ ? *tFaults->failWriteAtByte - written_ : 0;
    if (room < allowed) allowed = std::size_t(room);
  }
  errno = 0;
  const std::size_t done = allowed == 0 ? 0 : std::fwrite(bytes.data(), 1, allowed, file_);
  written_ += done;
  position_ += done;
  if (done != bytes.size()) {
    fail(ReplaceStep::kWrite, allowed < bytes.size() ? std::make_error_code(std::errc::no_space_on_device)
                                                     : errnoOr(std::errc::io_error));
    return false;
  }
  return true;
}

bool ReplacingFile::seek(std::uint64_t offset) {
  if (!file_) return false;
  errno = 0;
  // fseek takes a long, which has 32 bits on Windows, so larger offsets are refused before the
  // cast. errno is still 0 then, and invalid_seek is reported.
  if (offset > std::uint64_t(LONG_MAX) || std::fseek(file_, long(offset), SEEK_SET) != 0) {
    fail(ReplaceStep::kWrite, errnoOr(std::errc::invalid_seek));
    return false;
  }
  position_ = offset;
  return true;
}

ReplaceResult ReplacingFile::commit() {
  if (!file_) return status_;
  if (const std::error_code error = os::flushToDisk(file_)) return fail(ReplaceStep::kWrite, error);
  // fclose gives up the stream even when it fails, so file_ is cleared first and the destructor
  // cannot close it twice.
  std::FILE* file = std::exchange(file_, nullptr);
  errno = 0;
  if (std::fclose(file) != 0) {
    const std::error_code error = errnoOr(std::errc::io_error);
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    status_ = {ReplaceStep::kWrite, error};
    return status_;
  }
  std::error_code error = tFaults && tFaults->failReplace ? std::make_error_code(std::errc::permission_denied)
                                                          : os::moveOver(temporary_, target_);
  // abandon() would return at once here because file_ is already null, so the temporary file is
  // removed directly.
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    status_ = {ReplaceStep::kReplace, error};
  }
  return status_;
}

ReplaceResult replaceFileContent(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  ReplacingFile file(target);
  // The result can be dropped: after a failed write, commit returns the recorded failure and moves
  // nothing.
  file.write(bytes);
  return file.commit();
}

}  // namespace qlet::files

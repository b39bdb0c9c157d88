#pragma once

// Test seam of the file replacement: while a ScopedFileFaults lives, the replacements that
// its thread makes fail at the chosen step, as a full disk or a locked target would make
// them fail. Only tests create one; nothing else in a program can see or change the faults.
#include <cstdint>
#include <optional>

namespace qlet::files {

struct FileFaults {
  // The temporary file cannot be created.
  bool failCreate = false;
  // The temporary file takes this many bytes in all, then a write fails (disk full).
  std::optional<std::uint64_t> failWriteAtByte;
  // The content is complete, but it cannot take the target's place.
  bool failReplace = false;

  static FileFaults createFails() { return {true, std::nullopt, false}; }
  static FileFaults writeFailsAt(std::uint64_t byte) { return {false, byte, false}; }
  static FileFaults replaceFails() { return {false, std::nullopt, true}; }
};

// Installs `faults` for the current thread until destroyed (the previous ones come back).
// `faults` must outlive this object. Not movable: its lifetime is its scope.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(const FileFaults& faults);
  ~ScopedFileFaults();
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;

 private:
  const FileFaults* previous_;
};

}  // namespace qlet::files

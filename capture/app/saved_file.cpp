#include "capture/app/saved_file.h"

#include <sys/stat.h>

#include <vector>

#include "capture/patterns/file_io.h"
#include "capture/patterns/patterns_error.h"
#include "capture/platform/file_replace.h"

namespace qlet::app {

FileWriteSteps SystemFileWriteSteps() {
  return {[](std::FILE* file, std::span<const std::uint8_t> bytes) {
            return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
          },
          platform::ReplaceFileWith};
}

std::string TemporaryFileFor(const std::string& target) {
  return target + ".~tmp";
}

void WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, const FileWriteSteps& steps) {
  const std::string temporary = TemporaryFileFor(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) patterns::raiseFileError(patterns::kCantCreateFile, path);
  bool written = steps.write(file, bytes);
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::remove(temporary.c_str());
    patterns::raiseFileError(patterns::kDiskFull, path);
  }
  if (!steps.replace(temporary, path)) {
    std::remove(temporary.c_str());
    patterns::raiseFileError(patterns::kCantCreateFile, path);
  }
}

void WriteFileSafely(const std::string& path, std::string_view text, const FileWriteSteps& steps) {
  WriteFileSafely(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, steps);
}

void AppendFileSafely(const std::string& path, std::string_view text, const FileWriteSteps& steps) {
  std::vector<std::uint8_t> joined;
  if (FileExists(path)) joined = patterns::readWholeFile(path);
  joined.insert(joined.end(), text.begin(), text.end());
  WriteFileSafely(path, std::span<const std::uint8_t>(joined), steps);
}

bool FileExists(const std::string& path) {
  // stat, like fopen, takes the name in the program's own code page.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool FileHasContent(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

}  // namespace qlet::app

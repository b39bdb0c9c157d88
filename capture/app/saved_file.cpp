/*
 * Whole-file writes and appends, plus checks on regular files, where both writers end in one
 * patterns::writeWholeFile call.
 */
#include "capture/app/saved_file.h"

#include <sys/stat.h>

#include <vector>

#include "capture/patterns/file_io.h"

namespace qlet::app {

void WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes) {
  patterns::writeWholeFile(path, bytes);
}

void WriteFileSafely(const std::string& path, std::string_view text) {
  // The cast to uint8_t picks the span overload; with a char pointer this would call itself.
  WriteFileSafely(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void AppendFileSafely(const std::string& path, std::string_view text) {
  std::vector<std::uint8_t> joined;
  // A missing file counts as empty, so "b" appended to "a" rewrites "ab".
  if (FileExists(path)) joined = patterns::readWholeFile(path);
  joined.insert(joined.end(), text.begin(), text.end());
  WriteFileSafely(path, std::span<const std::uint8_t>(joined));
}

bool FileExists(const std::string& path) {
  // stat, like fopen, takes the name in the program's own code page.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A failed stat gives false, as do directories and zero-byte files.
bool FileHasContent(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

}  // namespace qlet::app

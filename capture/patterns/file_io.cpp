/*
 * Reads and replaces whole files for the engine, turning failures into patterns errors that carry
 * the path, and completes file names that lack an extension.
 */
#include "capture/patterns/file_io.h"

#include <cstdio>

#include "capture/patterns/patterns_error.h"
#include "common/files/replace_file.h"

namespace patterns {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) raiseFileError(kFileNotFound, path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + got);
    // A short read means end of file or an error, and ferror below tells them apart. A file of
    // exactly 65536 bytes takes a second read that returns 0.
    if (got < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) raiseFileError(kFileNotFound, path);
  return bytes;
}

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const qlet::files::ReplaceResult result =
      qlet::files::replaceFileContent(qlet::files::pathFromNative(path), bytes);
  raiseReplaceFailure(result, path);
}

void raiseReplaceFailure(const qlet::files::ReplaceResult& result, const std::string& path) {
  if (result) return;
  raiseFileError(result.failed == qlet::files::ReplaceStep::kWrite ? kDiskFull : kCantCreateFile, path);
}

// A dot counts only after the last separator: "a.b/pic" gets the extension appended, while
// "a/pic.Bmp" stays as it is.
std::string withDefaultExtension(const std::string& path, const char* extension) {
  const std::size_t nameStart = path.find_last_of("/\\:");
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
  return hasExtension ? path : path + extension;
}

}  // namespace patterns

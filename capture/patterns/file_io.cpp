#include "capture/patterns/file_io.h"

#include <cstdio>

#include "capture/patterns/patterns_error.h"

namespace patterns {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) raiseFileError(kFileNotFound, path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (got < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) raiseFileError(kFileNotFound, path);
  return bytes;
}

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) raiseFileError(kCantCreateFile, path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    raiseFileError(kDiskFull, path);
  }
}

std::string withDefaultExtension(const std::string& path, const char* extension) {
  const std::size_t nameStart = path.find_last_of("/\\:");
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
  return hasExtension ? path : path + extension;
}

}  // namespace patterns

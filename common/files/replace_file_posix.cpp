/*
 * Performs the replacement's system steps with fopen, fsync and rename, clearing errno before each
 * so that a reported error belongs to that step.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/files/replace_file.h"
#include "common/files/replace_file_os.h"

namespace qlet::files {

std::filesystem::path pathFromNative(const std::string& name) {
  return std::filesystem::path(name);
}

namespace os {
namespace {

// EIO stands in for an errno of 0, which would read as success.
std::error_code lastError() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace

std::FILE* createForWriting(const std::filesystem::path& path, std::error_code& error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) error = lastError();
  return file;
}

std::error_code flushToDisk(std::FILE* file) {
  errno = 0;
  // fflush must come first: fsync covers only what has left the C library's buffer.
  if (std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) return lastError();
  return {};
}

std::error_code moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  errno = 0;
  if (std::rename(from.c_str(), to.c_str()) != 0) return lastError();
  return {};
}

}  // namespace os
}  // namespace qlet::files

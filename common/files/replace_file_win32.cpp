/*
 * Performs the replacement's system steps on Windows. Failures of the C library are reported from
 * errno in the generic category, those of Win32 calls from GetLastError in the system category.
 * Both replace a code of 0 with a general error, since 0 would read as success.
 */
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "common/files/replace_file.h"
#include "common/files/replace_file_os.h"

namespace qlet::files {

std::filesystem::path pathFromNative(const std::string& name) {
  // The first call only measures. Because the length is passed explicitly, n counts no terminator.
  // An empty name or a failed conversion gives n = 0 and an empty path.
  const int n = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
  std::wstring wide(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), wide.data(), n);
  return std::filesystem::path(wide);
}

namespace os {
namespace {

std::error_code systemError(DWORD code) {
  return std::error_code(int(code != 0 ? code : ERROR_GEN_FAILURE), std::system_category());
}

}  // namespace

std::FILE* createForWriting(const std::filesystem::path& path, std::error_code& error) {
  errno = 0;
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
  return file;
}

std::error_code flushToDisk(std::FILE* file) {
  errno = 0;
  if (std::fflush(file) != 0) return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
  // FlushFileBuffers needs the system handle beneath the C stream, and sees only what fflush has
  // already handed over.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) return systemError(GetLastError());
  return {};
}

std::error_code moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target would make the move fail;
  // MOVEFILE_WRITE_THROUGH delays the return until the move has reached the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return systemError(GetLastError());
  return {};
}

}  // namespace os
}  // namespace qlet::files

#pragma once

// The operating-system half of the file replacement (replace_file_posix.cpp or
// replace_file_win32.cpp, chosen by CMake). Each returns an empty error code on success.
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qlet::files::os {

// Creates or truncates `path` for writing in binary mode; null on failure, with `error` set.
std::FILE* createForWriting(const std::filesystem::path& path, std::error_code& error);
// Flushes the C library's buffer and the system's caches of `file` to the disk.
std::error_code flushToDisk(std::FILE* file);
// Puts `from` in the place of `to`, replacing `to` when it exists.
std::error_code moveOver(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qlet::files::os

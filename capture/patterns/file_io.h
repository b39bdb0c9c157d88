#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace patterns {

// Reads a whole file; a missing or unreadable file raises kFileNotFound.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// Creates (or truncates) `path` and writes `bytes`. A file that cannot be created raises
// kCantCreateFile; a failed write raises kDiskFull and removes the partial file, so no
// half-written file is left behind.
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// `path` with `extension` (".Bmp") appended when its file name has no extension.
std::string withDefaultExtension(const std::string& path, const char* extension);

}  // namespace patterns

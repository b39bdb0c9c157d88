#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qlet::files {
struct ReplaceResult;
}

namespace patterns {

// Reads a whole file; a missing or unreadable file raises kFileNotFound.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// Creates or replaces `path` with `bytes` through qlet::files::replaceFileContent: a failure
// leaves the old file as it was and no temporary file. A file that cannot be created or put
// in place raises kCantCreateFile, a failed write kDiskFull.
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Raises the error of a failed replacement of `path` (as writeWholeFile does); nothing when
// it succeeded.
void raiseReplaceFailure(const qlet::files::ReplaceResult& result, const std::string& path);

// `path` with `extension` (".Bmp") appended when its file name has no extension.
std::string withDefaultExtension(const std::string& path, const char* extension);

}  // namespace patterns

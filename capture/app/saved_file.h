#pragma once

// Writing saved captures so that a failure never leaves a half-written file: the new content
// goes to a temporary file beside the target, which then replaces the target in one step
// (qlet::files::replaceFileContent). If anything fails, the target keeps its old content and
// the temporary file is removed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qlet::app {

// Creates or replaces `path` with `bytes`. A temporary file that cannot be created raises
// patterns::kCantCreateFile, a failed write patterns::kDiskFull, a failed replacement
// patterns::kCantCreateFile, each with the target's name.
void WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);
void WriteFileSafely(const std::string& path, std::string_view text);
// `text` after the whole content of `path` (or alone when there is no such file), written
// back the same way. An existing file that cannot be read raises patterns::kFileNotFound.
void AppendFileSafely(const std::string& path, std::string_view text);

// Whether a file (not a folder) of that name exists.
bool FileExists(const std::string& path);
// Whether `path` is a regular file with at least one byte.
bool FileHasContent(const std::string& path);

}  // namespace qlet::app

#pragma once

// Hopline's files on disk: the list files, the log. Portable (std::filesystem); a path is
// whatever the platform's file names are (wide on Windows).
#include <filesystem>
#include <string>

#include "launcher/launch_list.h"

namespace hopline {

// The result of a file operation: ok, or a message naming the file and the reason.
struct FileResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
};

// Reads a whole file as bytes. A missing file is `missing` (not an error for the lists);
// any other failure is an error.
struct ReadResult {
  bool missing = false;
  std::string bytes;
  FileResult status;
};
ReadResult readFileBytes(const std::filesystem::path& path);

// Writes `bytes` as the whole new content of `path` without ever leaving it half written
// (qlet::files::replaceFileContent): the bytes go to a temporary file beside it, which then
// replaces the file. On any failure (a full disk, no right to write) the old file stays as it
// was and the temporary is removed.
FileResult replaceFileContent(const std::filesystem::path& path, const std::string& bytes);

// Appends `bytes` at the end of `path`, creating the file when it is missing. The file is
// written whole again, so a failure leaves it as it was, never with half a record.
FileResult appendToFile(const std::filesystem::path& path, const std::string& bytes);

// Cuts `path` to 0 bytes, creating it when it is missing (replaced the same way).
FileResult truncateFile(const std::filesystem::path& path);

// A list as read at start-up. A missing file is an empty list. A file that exists but can't
// be read gives an empty list with `readable` false: the program must not write that list
// back over the file it could not read.
struct LoadedList {
  Lines lines;
  bool readable = true;
  std::string error;
};
LoadedList loadList(const std::filesystem::path& path);

inline FileResult saveList(const std::filesystem::path& path, const Lines& lines) {
  return replaceFileContent(path, joinLines(lines));
}

}  // namespace hopline

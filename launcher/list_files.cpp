/*
 * Reads and writes whole files as bytes and reports failures as messages instead of exceptions
 * from its own checks. Every write, including the append and the truncation, ends in
 * replaceFileContent, so a file is swapped for a complete new one and not edited in place. Callers
 * must test the read status before writing back, as the functions here do.
 */
#include "launcher/list_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/files/replace_file.h"

namespace hopline {

namespace fs = std::filesystem;

namespace {

// Takes its reason from errno, so it has to be called before another call can change that.
FileResult failure(const fs::path& path, const std::string& what) {
  return {false, what + " \"" + path.string() + "\": " + std::strerror(errno)};
}

FileResult failure(const fs::path& path, const std::string& what, const std::error_code& ec) {
  return {false, what + " \"" + path.string() + "\": " + ec.message()};
}

}  // namespace

ReadResult readFileBytes(const fs::path& path) {
  ReadResult result;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  // A missing file keeps the default ok status, which lets appendToFile carry on with empty bytes
  // and create it.
  if (status.type() == fs::file_type::not_found) {
    result.missing = true;
    return result;
  }
  // Some platforms let a folder be opened for reading, so it is turned away before the open.
  if (fs::is_directory(status)) {
    result.status = {false, "Cannot read \"" + path.string() + "\": it is a folder"};
    return result;
  }
  // Cleared so that the message can't report an error left by an earlier call.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.status = failure(path, "Cannot open");
    return result;
  }
  result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) result.status = failure(path, "Cannot read");
  return result;
}

FileResult replaceFileContent(const fs::path& path, const std::string& bytes) {
  const qlet::files::ReplaceResult result = qlet::files::replaceFileContent(path, bytes);
  switch (result.failed) {
    case qlet::files::ReplaceStep::kNone:
      return {};
    case qlet::files::ReplaceStep::kCreate:
      return failure(qlet::files::temporaryFileFor(path), "Cannot create", result.error);
    case qlet::files::ReplaceStep::kWrite:
      return failure(qlet::files::temporaryFileFor(path), "Cannot write", result.error);
    case qlet::files::ReplaceStep::kReplace:
      break;
  }
  return failure(path, "Cannot replace", result.error);
}

FileResult appendToFile(const fs::path& path, const std::string& bytes) {
  ReadResult read = readFileBytes(path);
  // Going on here would replace the unreadable file with the new bytes alone.
  if (!read.status) return read.status;
  return replaceFileContent(path, read.bytes + bytes);
}

FileResult truncateFile(const fs::path& path) {
  return replaceFileContent(path, std::string());
}

LoadedList loadList(const fs::path& path) {
  ReadResult read = readFileBytes(path);
  LoadedList list;
  if (!read.status) {
    list.readable = false;
    list.error = read.status.error;
    return list;
  }
  list.lines = splitLines(read.bytes);
  return list;
}

}  // namespace hopline

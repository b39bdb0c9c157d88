#include "launcher/list_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace hopline {

namespace fs = std::filesystem;

namespace {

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
  if (status.type() == fs::file_type::not_found) {
    result.missing = true;
    return result;
  }
  if (fs::is_directory(status)) {
    result.status = {false, "Cannot read \"" + path.string() + "\": it is a folder"};
    return result;
  }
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
  fs::path temporary = path;
  temporary += ".new";
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return failure(temporary, "Cannot create");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) {
      FileResult result = failure(temporary, "Cannot write");
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return result;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return failure(path, "Cannot replace", ec);
  }
  return {};
}

FileResult appendToFile(const fs::path& path, const std::string& bytes) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return failure(path, "Cannot open");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out.fail()) return failure(path, "Cannot write");
  return {};
}

FileResult truncateFile(const fs::path& path) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return failure(path, "Cannot open");
  out.close();
  if (out.fail()) return failure(path, "Cannot write");
  return {};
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

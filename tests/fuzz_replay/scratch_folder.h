// A folder of one fuzzing process in the temporary directory, for the files a target writes
// and reads back; removed with everything in it when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qlet::fuzz {

class ScratchFolder {
 public:
  // `prefix` names the target, the process id keeps parallel runs apart.
  explicit ScratchFolder(std::string_view prefix)
      : path_(std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qlet::fuzz

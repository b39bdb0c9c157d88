// A quiet SystemHost for fuzz targets whose input is a settings file: a file that switches a
// log channel on makes the log beside the executable, and this host puts the executable in
// the target's scratch folder instead of the working folder. Boxes get the answer that does
// nothing, unseen.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "capture/general/system_host.h"

namespace qlet::fuzz {

class ScratchHost final : public SystemHost {
 public:
  explicit ScratchHost(const std::filesystem::path& folder) : executable_((folder / "qlet").string()) {
    SetSystemHost(this);
  }
  ~ScratchHost() override { SetSystemHost(nullptr); }
  ScratchHost(const ScratchHost&) = delete;
  ScratchHost& operator=(const ScratchHost&) = delete;

  int messageBox(std::string_view, std::string_view, unsigned type) override { return DefaultAnswer(type); }
  void breakIntoDebugger() override {}
  [[noreturn]] void endProcess(int exitCode) override { std::exit(exitCode); }
  void playSound(Sound) override {}
  void sleep(unsigned) override {}
  std::uint32_t milliseconds() override {
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
  }
  std::string executablePath() override { return executable_; }
  std::vector<std::uintptr_t> returnAddresses(unsigned) override { return {}; }

 private:
  std::string executable_;
};

}  // namespace qlet::fuzz

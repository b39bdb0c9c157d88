// Fuzz target for the settings paths that the settings file and its users hand to the store:
// the first line is a path, the rest (when there is a second line) a value to write. A path
// either parses into file, section and key without bars and with a valid mode, or is refused
// as a malformed path (an internal error); a parsed one is read, and written, through the
// portable backend without a fault (only in a scratch folder: a path may name any file).
// Build and run: scripts/fuzz.sh settings_path [SECONDS]
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/platform/portable/profile_store_portable.h"
#include "tests/fuzz_replay/scratch_folder.h"
#include "tests/fuzz_replay/scratch_host.h"

namespace {

namespace fs = std::filesystem;

// The settings file and registry file of the run, removed when the process ends.
struct Scratch {
  qlet::fuzz::ScratchFolder folder{"qlet_settings_fuzz_"};
  const fs::path& dir = folder.path();
  qlet::fuzz::ScratchHost host{dir};  // malformed paths are reported unseen
  qlet::PortableProfileBackend backend{dir, dir / "registry.txt"};
  Scratch() {
    qlet::SetProfileBackend(&backend);
    qlet::PushBase("|" + settingsFile() + "|%s");
  }
  std::string settingsFile() const { return (dir / "Q-Let.Ini").string(); }
  void reset() const {
    std::ofstream(dir / "Q-Let.Ini", std::ios::binary | std::ios::trunc)
        << "[Options]\r\nLanguage=|%s|%s|%s\r\n[Recognition]\r\nSizes=8-12\r\n";
    std::ofstream(dir / "registry.txt", std::ios::binary | std::ios::trunc)
        << "[HKEY_CURRENT_USER\\Software\\Q-Let]\r\n\"Path\"=\"C:\\\\Q-Let\"\r\n";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  scratch.reset();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = text.find('\n');
  const std::string_view pathText = text.substr(0, end);
  const bool writes = end != std::string_view::npos;
  try {
    qlet::ConfigPath path = qlet::ConfigPath::Parse(pathText);
    for (const std::string* part : {&path.file, &path.section, &path.key})
      if (part->find('|') != std::string::npos) __builtin_trap();
    if (std::string_view("+=?").find(path.mode) == std::string_view::npos) __builtin_trap();
    if (path.mode == '?' && !path.value) __builtin_trap();
    // Reads may write a default too: only files of the scratch folder are touched.
    const bool inScratch = path.isRegistry() || path.file == scratch.settingsFile() ||
                           path.file.find_first_of("/\\") == std::string::npos;
    if (!inScratch) return 0;
    (void)qlet::Read(path);
    if (writes) qlet::WriteString(pathText, text.substr(end + 1));
  } catch (const qlet::AppError& error) {
    if (!error.is(qlet::kAssertionFailed)) __builtin_trap();
  }
  return 0;
}

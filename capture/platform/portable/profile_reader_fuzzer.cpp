// Fuzz target for the portable settings backend's reading of files that users edit by hand:
// the input is both a profile file and the registry file. Every read of the sections and
// keys the text names, and of some that it does not, stays within its capacity; a value
// written afterwards reads back as written.
// Build and run: scripts/fuzz.sh profile_reader [SECONDS]
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "capture/platform/portable/profile_store_portable.h"
#include "tests/fuzz_replay/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qlet::fuzz::ScratchFolder scratch("qlet_profile_fuzz_");  // the folder of the two files
  const fs::path& dir = scratch.path();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"fuzz.ini", "registry.txt"}) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
  }
  qlet::PortableProfileBackend store(dir, dir / "registry.txt");

  // The sections and keys that the text names, as a user would ask for them.
  std::string section = "Options";
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size() && lines < 32; ++lines) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.starts_with('[')) {
      section = std::string(
          line.substr(1, line.find(']') == std::string_view::npos ? line.size() - 1 : line.find(']') - 1));
      continue;
    }
    const std::string key(line.substr(0, line.find('=')));
    for (const std::size_t capacity : {std::size_t(1), std::size_t(8), std::size_t(1024)})
      check(store.readProfile("fuzz.ini", section, key, "default", capacity).size() < capacity);
    const auto value = store.readRegistry(qlet::RegistryRoot::CurrentUser, section, key, 256);
    check(!value || value->size() < 256);
  }
  check(store.readProfile("fuzz.ini", "No Such Section", "Key", "default  ", 64) == "default");

  // A key of plain names written into whatever the file holds reads back as written.
  store.writeProfile("fuzz.ini", "Fuzz Section", "Fuzz Key", "written value");
  check(store.readProfile("fuzz.ini", "fuzz section", "FUZZ KEY", "", 1024) == "written value");
  if (store.createRegistryKey(qlet::RegistryRoot::CurrentUser, "Software\\Fuzz")) {
    store.writeRegistry(qlet::RegistryRoot::CurrentUser, "Software\\Fuzz", "Name", "a \"quoted\\ value\n");
    check(store.readRegistry(qlet::RegistryRoot::CurrentUser, "Software\\Fuzz", "Name", 256) ==
          "a \"quoted\\ value\n");
  }
  return 0;
}

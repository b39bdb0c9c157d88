// Fuzz target for Hopline's list files: any bytes split into lines, saved and split again
// give the same lines; every entry, start request, submenu item and edit works on them
// without a fault, and a change or removal of an entry keeps the others.
// Build and run: scripts/fuzz.sh launch_list [SECONDS]
#include <cstdint>
#include <string_view>

#include "launcher/launch_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hopline;
  const Lines lines = splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (splitLines(joinLines(lines)) != lines) __builtin_trap();

  const std::vector<std::string> names = entryNames(lines);
  if (entryStarts(lines).size() != names.size() || entryAt(lines, int(names.size())) ||
      startRequest(lines, int(names.size()) + 1))
    __builtin_trap();
  for (int i = 0; i < int(names.size()); ++i) {
    const std::optional<Entry> entry = entryAt(lines, i);
    if (!entry || entry->name != names[std::size_t(i)]) __builtin_trap();
    (void)startRequest(lines, i + 1);
    (void)splitFilePath(entry->file);
    (void)fileNameOf(entry->file);
  }
  if (submenuEntries(lines).size() < names.size()) __builtin_trap();

  if (!names.empty()) {
    Lines edited = lines;
    if (!replaceEntry(edited, 0, Entry{"[x]", "C:\\x.exe", ""}) || entryNames(edited).size() != names.size())
      __builtin_trap();
    if (!removeEntry(edited, 0) || entryNames(edited).size() + 1 != names.size()) __builtin_trap();
    appendEntry(edited, Entry{"y", "y.exe", "-p"});
    (void)submenuEntries(edited);
  }
  return 0;
}

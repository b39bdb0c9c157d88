// Fuzz target for Hopline's settings file: any text read for any key; a key set in it reads
// back as set, and every other key of every section reads as before.
// Build and run: scripts/fuzz.sh hopline_settings [SECONDS]
// Input: section, key, value and another key, each ended by '\n', then the text.
#include <cstdint>
#include <string_view>

#include "launcher/settings_file.h"

namespace {

std::string_view nextField(std::string_view& input) {
  std::size_t end = input.find('\n');
  std::string_view field = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return field;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hopline;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view section = nextField(input);
  const std::string_view key = nextField(input);
  const std::string_view value = nextField(input);
  const std::string_view other = nextField(input);
  const std::string_view text = input;

  const std::optional<std::string> otherBefore = iniValue(text, section, other);
  const std::optional<std::string> elsewhereBefore = iniValue(text, other, other);
  if (!iniNameStorable(section) || !iniNameStorable(key) || !iniValueStorable(value)) return 0;

  const std::string edited = withIniValue(text, section, key, value);
  if (iniValue(edited, section, key) != value) __builtin_trap();
  if (!sameName(other, key) && iniValue(edited, section, other) != otherBefore) __builtin_trap();
  if (!sameName(other, section) && iniValue(edited, other, other) != elsewhereBefore) __builtin_trap();
  // Setting the value it already has changes nothing more.
  if (withIniValue(edited, section, key, value) != edited) __builtin_trap();
  return 0;
}

// Fuzz target for the Save items of the "Action" section: the input's first line is an item
// argument ("over text Stamp", "dialog Types"), the second its label ("new %s|existing %s"),
// the rest the value of a file-types key. Each either parses or is refused with the Save
// item's named error (a label with a too wide field too); a parsed one gives a target name
// and a label without a fault.
// Build and run: scripts/fuzz.sh save_spec [SECONDS]
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/app/copy_save_rules.h"
#include "capture/general/app_error.h"

namespace {

std::string_view nextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qlet::app;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view argument = nextLine(text);
  const std::string_view label = nextLine(text);
  try {
    const SaveSpec spec = ParseSaveSpec(argument);
    const StampTime stamp{2007, 5, 5, 14, 5, 12};
    const std::string target = SaveTarget("C:\\Captures\\capture.txt", spec.format, stamp);
    (void)SaveLabel(label, spec, argument, target, false);
    (void)SaveLabel(label, spec, argument, target, true);
  } catch (const qlet::AppError& error) {
    if (!error.is(kBadSaveSpec)) __builtin_trap();
  }
  try {
    (void)ParseSaveFileTypes(text, argument);
  } catch (const qlet::AppError& error) {
    if (!error.is(kBadSaveSpec)) __builtin_trap();
  }
  return 0;
}

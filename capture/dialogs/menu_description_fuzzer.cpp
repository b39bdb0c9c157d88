// Fuzz target for the popup-menu descriptions of the settings file: the first byte is the
// number of codes, the rest the description. Any text either parses, giving every code to
// one item in order, or is refused with the internal error of a broken description.
// Build and run: scripts/fuzz.sh menu_description [SECONDS]
#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

#include "capture/dialogs/menu_description.h"
#include "capture/general/app_error.h"
#include "tests/fuzz_replay/scratch_folder.h"
#include "tests/fuzz_replay/scratch_host.h"

namespace {

void collectCodes(const std::vector<qlet::dialogs::MenuNode>& nodes, std::vector<int>& codes) {
  for (const qlet::dialogs::MenuNode& node : nodes) {
    if (node.kind == qlet::dialogs::MenuNode::Kind::Item) codes.push_back(node.code);
    collectCodes(node.children, codes);
  }
}

// Broken descriptions are reported as they are found; unseen here, so that the run's output is
// libFuzzer's own and the time goes to the parser.
struct QuietReports {
  qlet::fuzz::ScratchFolder folder{"qlet_menu_description_fuzz_"};
  qlet::fuzz::ScratchHost host{folder.path()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QuietReports quiet;
  if (size == 0) return 0;
  std::vector<int> codes(data[0]);
  std::iota(codes.begin(), codes.end(), 100);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const qlet::dialogs::MenuTree tree = qlet::dialogs::ParseMenuDescription(text, codes);
    std::vector<int> used;
    collectCodes(tree.items, used);
    if (used != codes) __builtin_trap();
  } catch (const qlet::AppError& error) {
    if (!error.is(qlet::kAssertionFailed)) __builtin_trap();
  }
  return 0;
}

// libFuzzer target for the installation log: any text is read without a fault, and nothing
// that the plan would delete escapes the checks (absolute, no "..", no drive root, no Windows
// or system directory, keys below a parent), with every list inside its bound.
// Build and run: scripts/fuzz.sh install_log [SECONDS]
#include <cstdint>
#include <string_view>

#include "common/install/install_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qlet::install;
  const ProtectedPlaces places{"C:\\Windows", "C:\\Windows\\system32"};
  const RemovalPlan plan = ReadInstallLog(std::string_view(reinterpret_cast<const char*>(data), size), places);
  for (const auto& step : plan.steps) {
    const std::string_view path = step.path;
    const std::string_view checked =
        step.kind == RemovalPlan::Step::Kind::File ? path : path.substr(0, path.find_last_of('\\'));
    if (!IsSafeFilePath(checked, places) || path.size() > kMaxLogLine) __builtin_trap();
  }
  for (const auto& directory : plan.directories)
    if (!IsSafeFilePath(directory, places)) __builtin_trap();
  for (const auto& key : plan.keys)
    if (!IsSafeKeyPath(key)) __builtin_trap();
  for (const auto& value : plan.values)
    if (value.key >= int(plan.keys.size())) __builtin_trap();
  if (plan.directories.size() > kMaxListEntries || plan.keys.size() > kMaxListEntries ||
      plan.values.size() > kMaxListEntries)
    __builtin_trap();
  return 0;
}

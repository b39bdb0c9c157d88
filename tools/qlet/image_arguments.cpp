/*
 * Sorts a command line into one path and the known switches, giving up at the first argument that
 * does not fit; the result points into the argument strings and must not outlive them.
 */
#include "tools/qlet/image_arguments.h"

#include <algorithm>

bool ImageArguments::has(std::string_view name) const {
  return std::find(switches.begin(), switches.end(), name) != switches.end();
}

std::optional<ImageArguments> parseImageArguments(CommandArgs args, std::span<const std::string_view> known) {
  ImageArguments parsed;
  for (const char* arg : args) {
    const std::string_view a = arg;
    if (a.starts_with("--")) {
      if (std::find(known.begin(), known.end(), a) == known.end()) return std::nullopt;
      parsed.switches.push_back(a);
    } else if (parsed.path) {
      return std::nullopt;
    } else {
      parsed.path = arg;
    }
  }
  if (!parsed.path) return std::nullopt;
  return parsed;
}

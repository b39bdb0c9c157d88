#pragma once

// The command line of the commands that look at one picture (qlet zones, qlet lines): one IMAGE
// path and, before or after it, switches ("--name") from the command's own list. No path, a
// second path or a switch outside the list: the line is not understood, and the command prints
// its usage and returns 2.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tools/qlet/commands.h"

struct ImageArguments {
  const char* path = nullptr;              // one of the arguments: lives as long as they do
  std::vector<std::string_view> switches;  // the given ones, in the order given

  bool has(std::string_view name) const;
};

std::optional<ImageArguments> parseImageArguments(CommandArgs args, std::span<const std::string_view> known);

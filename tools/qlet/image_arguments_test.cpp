/*
 * Runs parseImageArguments over a table of command lines and checks the path and switches it
 * returns, or that it refuses the line.
 */
#include "tools/qlet/image_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ImageArguments, OnePathAndTheCommandsOwnSwitchesInAnyOrder) {
  static constexpr std::string_view kKnown[] = {"--picture", "--black"};
  const struct Case {
    std::vector<std::string> args;
    const char* path;  // nullptr: not understood
    std::vector<std::string_view> switches;
  } cases[] = {
      {{"a.bmp"}, "a.bmp", {}},
      {{"--black", "a.bmp", "--picture"}, "a.bmp", {"--black", "--picture"}},
      {{}, nullptr, {}},
      {{"--picture"}, nullptr, {}},
      {{"a.bmp", "--bogus"}, nullptr, {}},
      {{"a.bmp", "b.bmp"}, nullptr, {}},
      {{"a.bmp", "b.bmp", "c.bmp"}, nullptr, {}},  // a third path must not be taken as the one
  };
  // Copied because the table is const and CommandArgs needs pointers to writable characters.
  // `argv` and the parsed result point into this copy, which lives until the end of the round.
  for (Case c : cases) {
    std::vector<char*> argv;
    for (std::string& a : c.args) argv.push_back(a.data());
    const auto parsed = parseImageArguments(CommandArgs(argv.data(), argv.size()), kKnown);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // `line` names the failing case, as the table has no other labels.
    ASSERT_EQ(parsed.has_value(), c.path != nullptr) << line;
    if (!parsed) continue;
    EXPECT_STREQ(parsed->path, c.path) << line;
    EXPECT_EQ(parsed->switches, c.switches) << line;
  }
}

}  // namespace

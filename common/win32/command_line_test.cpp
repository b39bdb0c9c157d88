/*
 * Compares a table of command lines with the arguments left after the program name, covering
 * quoted and bare names, tabs and empty input.
 */
#include "common/win32/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentsAfterTheProgramName) {
  // An unclosed quote makes the whole line the program name, so no arguments remain.
  struct Case {
    const char* line;
    const char* arguments;
  } cases[] = {
      {"prog.exe a b", "a b"},
      {"\"C:\\Program Files\\Q-Let\\prog.exe\"  C:\\x y.txt", "C:\\x y.txt"},
      {"\"C:\\x\\prog.exe\"", ""},
      {"prog.exe", ""},
      {"prog.exe\t\"quoted\"", "\"quoted\""},
      {"\"unclosed quote prog.exe a", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(win32::ArgumentsAfterProgramName(c.line), c.arguments) << c.line;
}

}  // namespace

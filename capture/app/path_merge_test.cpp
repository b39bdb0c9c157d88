/*
 * Checks the merging and splitting of paths against fixed examples, including the length at which
 * a merged path becomes an assertion failure.
 */
#include "capture/app/path_merge.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/general/expect_assertion.h"

namespace qlet {
namespace {

// Each row merges over into base. A row fails with both inputs printed, so new rules can be added
// as rows without further code.
TEST(PathMerge, ReplacesTheComponentsThatAreGiven) {
  struct Case {
    const char* base;
    const char* over;
    const char* merged;
  } cases[] = {
      {"C:\\Q-Let\\Q-Let.exe", ".Ini", "C:\\Q-Let\\Q-Let.Ini"},           // the extension alone
      {"C:\\Q-Let\\Q-Let.Ini", "|/", "Q-Let.Ini"},                        // no drive, no directory
      {"C:\\Q-Let\\Q-Let.exe", "|\\", "Q-Let.exe"},
      {"C:\\Q-Let\\Q-Let.exe", "|.|", "C:\\Q-Let\\"},                      // the installation folder
      {"C:\\Q-Let\\Q-Let.exe", "Q-LHook.dll", "C:\\Q-Let\\Q-LHook.dll"},  // a file beside the program
      {"C:\\Q-Let\\Q-Let.exe", "D:\\Temp\\", "D:\\Temp\\Q-Let.exe"},
      {"C:\\Q-Let\\Q-Let.exe", "\\Temp\\", "\\Temp\\Q-Let.exe"},          // drive and directory go together
      {"C:\\Q-Let\\Q-Let.exe", "E:", "E:Q-Let.exe"},
      {"C:\\Q-Let\\Q-Let.exe", "", "C:\\Q-Let\\Q-Let.exe"},
      {"C:\\my.folder\\Q-Let", ".Log", "C:\\my.folder\\Q-Let.Log"},     // a dot in a folder is no extension
      {"C:\\Q-Let\\Q-Let.exe", "name", "C:\\Q-Let\\name.exe"},
      {"C:\\Q-Let\\Q-Let.exe", "|", "C:\\Q-Let\\.exe"},
      {"C:\\Q-Let\\Q-Let.exe", ".|", "C:\\Q-Let\\Q-Let"},
      {"/opt/q-let/qlet", ".Ini", "/opt/q-let/qlet.Ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.merged, PathMerge(c.base, c.over)) << c.base << " + " << c.over;
}

// Only the last dot of the file name starts the extension, so "Q-Let.tar.gz" keeps ".tar" in its
// name, and the dot in "bin.d" stays with the directory.
TEST(PathMerge, SplitsLikeWindows) {
  const PathParts parts = SplitPath("C:\\Q-Let\\bin.d\\Q-Let.tar.gz");
  EXPECT_EQ("C:", parts.drive);
  EXPECT_EQ("\\Q-Let\\bin.d\\", parts.directory);
  EXPECT_EQ("Q-Let.tar", parts.name);
  EXPECT_EQ(".gz", parts.extension);
}

TEST(PathMerge, APathOf520CharactersIsAnInternalError) {
  // The folder has 3 + 500 + 1 = 504 characters. Twelve more for the name and 4 for the kept
  // ".exe" make 520, the first length that is refused.
  const std::string folder = "C:\\" + std::string(500, 'a') + "\\";
  EXPECT_EQ(folder + "b.exe", PathMerge(folder + "x.exe", "b"));  // 508 characters
  EXPECT_ASSERTION(PathMerge(folder + "x.exe", std::string(12, 'n')));  // 520
}

}  // namespace
}  // namespace qlet

/*
 * Feeds small hand-written logs to ReadInstallLog and compares the resulting plan with the
 * expected steps, directories, keys, values and refusals. The tests cover the reading of markers,
 * the round trip through InstallLogLine, the limits on lists and line length, and the operand
 * checks. They share kPlaces as the protected directories, and two of them use kinds() to compare
 * the steps as one string. Nothing is deleted, so the paths need not exist.
 */
#include "common/install/install_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlet::install {
namespace {

// Written without a trailing backslash and in mixed case; the cases "C:\WINDOWS\" and
// "c:\windows\System32" below must match them all the same.
const ProtectedPlaces kPlaces{"C:\\Windows", "C:\\Windows\\system32"};

// Puts kind, path and order into one string, such as "F:C:\Q-Let\Q-Let.Ini;", so that a single
// comparison checks all three.
std::string kinds(const RemovalPlan& plan) {
  std::string out;
  for (const auto& step : plan.steps) out += (step.kind == RemovalPlan::Step::Kind::File ? "F:" : "T:") + step.path + ";";
  return out;
}

// The log mixes doubled and single backslashes, CR LF and bare LF, and ends without a line end;
// all of these must read alike.
TEST(InstallLog, MarkersOperandsAndLists) {
  const RemovalPlan plan = ReadInstallLog(
      "Header line without a marker\r\n"
      "\r\n"
      "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.Exe\r\n"
      "12:00 noise File Overwrite: C:\\Q-Let\\Q-Let.Ini\n"
      "Shell Link: C:\\Users\\me\\Desktop\\Q-Let.lnk\n"
      "File Tree: C:\\Q-Let\\Help\\*.*\n"
      "Made Dir: C:\\Q-Let\\Help\n"
      "Made Dir: C:\\Q-Let\n"
      "RegDB Name: BeforeAnyKey\n"
      "RegDB Key: Software\\Bright Fold\\Q-Let\n"
      "RegDB Name: Path\n"
      "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\Run\n"
      "RegDB Name: Q-Let\n"
      "RegDB Key: Software\\\\Bright Fold\\\\Q-Let\n"
      "RegDB Name: Edition\n"
      // The first marker of the table wins, wherever the other stands.
      "Made Dir: x File Copy: C:\\Q-Let\\readme.txt",
      kPlaces);
  // The last step comes from the line with two markers: its operand starts behind "File Copy: ",
  // and the "Made Dir: x" before it adds no directory.
  EXPECT_EQ(kinds(plan),
            "F:C:\\Program Files\\Q-Let\\Q-Let.Exe;F:C:\\Q-Let\\Q-Let.Ini;F:C:\\Users\\me\\Desktop\\Q-Let.lnk;"
            "T:C:\\Q-Let\\Help\\*.*;F:C:\\Q-Let\\readme.txt;");
  EXPECT_EQ(plan.directories, (std::vector<std::string>{"C:\\Q-Let\\Help", "C:\\Q-Let"}));
  // Three key lines give two entries, because the third equals the first once its doubled
  // backslashes are folded.
  EXPECT_EQ(plan.keys, (std::vector<std::string>{"Software\\Bright Fold\\Q-Let",
                                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Run"}));
  ASSERT_EQ(plan.values.size(), 4u);
  EXPECT_EQ(plan.values[0].key, -1);  // before the first key: never deleted
  EXPECT_EQ(plan.values[1].key, 0);
  EXPECT_EQ(plan.values[2].key, 1);
  EXPECT_EQ(plan.values[3].key, 0);  // the same key again: the first entry
  // The header and the blank line are skipped, which is not the same as being refused.
  EXPECT_TRUE(plan.refused.empty());
}

TEST(InstallLog, WrittenLinesReadBackAsTheirOperands) {
  // Pins the exact text: the operand's backslash is doubled and the line ends in CR LF.
  EXPECT_EQ(InstallLogLine(LogMarker::MadeDir, "C:\\Q-Let"), "Made Dir: C:\\\\Q-Let\r\n");
  // One line for each of the seven markers, so a row missing from the marker table would show
  // here.
  const std::string log = InstallLogLine(LogMarker::FileCopy, "C:\\Program Files\\Q-Let\\Q-Let.exe") +
                          InstallLogLine(LogMarker::FileOverwrite, "C:\\Windows\\Q-Let.Ini") +
                          InstallLogLine(LogMarker::ShellLink, "C:\\Users\\me\\Start Menu\\Q-Let.lnk") +
                          InstallLogLine(LogMarker::FileTree, "C:\\Q-Let\\Help\\*.*") +
                          InstallLogLine(LogMarker::MadeDir, "C:\\Program Files\\Q-Let") +
                          InstallLogLine(LogMarker::RegKey, "Software\\Bright Fold\\Q-Let") +
                          InstallLogLine(LogMarker::RegName, "Path");
  const RemovalPlan plan = ReadInstallLog(log, kPlaces);
  // The paths come back with single backslashes. "C:\Windows\Q-Let.Ini" is planned because only
  // the Windows directory itself is protected, not a file in it.
  EXPECT_EQ(kinds(plan),
            "F:C:\\Program Files\\Q-Let\\Q-Let.exe;F:C:\\Windows\\Q-Let.Ini;"
            "F:C:\\Users\\me\\Start Menu\\Q-Let.lnk;T:C:\\Q-Let\\Help\\*.*;");
  EXPECT_EQ(plan.directories, std::vector<std::string>{"C:\\Program Files\\Q-Let"});
  EXPECT_EQ(plan.keys, std::vector<std::string>{"Software\\Bright Fold\\Q-Let"});
  ASSERT_EQ(plan.values.size(), 1u);
  EXPECT_EQ(plan.values[0].name, "Path");
  EXPECT_EQ(plan.values[0].key, 0);
  EXPECT_TRUE(plan.refused.empty());
}

TEST(InstallLog, ListsStopAt256AndLongLinesAreCut) {
  std::string log;
  for (int i = 0; i < 300; ++i) log += "Made Dir: C:\\Q-Let\\d" + std::to_string(i) + "\n";
  // Each key is followed by one value, so the two lists reach their limits together.
  for (int i = 0; i < 300; ++i) log += "RegDB Key: Software\\Q\\k" + std::to_string(i) + "\nRegDB Name: v\n";
  // A long line: what lies beyond 255 characters is dropped, not read as a line of its own.
  log += "File Copy: C:\\Q-Let\\" + std::string(300, 'a') + "File Copy: C:\\Q-Let\\hidden.txt\n";
  const RemovalPlan plan = ReadInstallLog(log, kPlaces);
  ASSERT_EQ(plan.directories.size(), 256u);
  // Numbering starts at 0, so the 256th and last directory kept is d255; the first entries stay
  // and the later ones are dropped.
  EXPECT_EQ(plan.directories.back(), "C:\\Q-Let\\d255");
  EXPECT_EQ(plan.keys.size(), 256u);
  EXPECT_EQ(plan.values.size(), 256u);
  ASSERT_EQ(plan.steps.size(), 1u);
  // "File Copy: " takes 11 of the 255 characters, which leaves 244 for the path. The path has
  // single backslashes only, so folding shortens nothing.
  EXPECT_EQ(plan.steps[0].path.size(), 255u - 11u);
  EXPECT_EQ(plan.steps[0].path.find("hidden"), std::string::npos);
}

// Two cases turn on how the operand is split: "C:\*.*" leaves only "C:" as its directory, and the
// doubled backslash after "Software" folds to one, leaving an empty second part.
TEST(InstallLog, UnsafeOperandsAreRefusedAndTheRestGoesOn) {
  struct Case {
    const char* line;
    bool planned;
  } cases[] = {
      {"File Copy: C:\\Q-Let\\a.txt", true},
      {"File Copy: \\\\server\\share\\Q-Let\\a.txt", false},  // folded to "\\server...": no drive
      {"File Copy: Q-Let\\a.txt", false},              // relative
      {"File Copy: \\Q-Let\\a.txt", false},            // no drive
      {"File Copy: C:\\Q-Let\\..\\boot.ini", false},   // climbs out
      {"File Copy: C:\\Q-Let\\...\\x", false},
      {"File Copy: C:\\", false},                      // a drive root
      {"File Copy: \\\\server\\share", false},
      {"File Copy: C:\\Q-Let\\*.txt", false},          // a pattern is no file
      {"Made Dir: C:\\WINDOWS\\", false},              // the Windows directory
      {"Made Dir: c:\\windows\\System32", false},
      {"Made Dir: C:\\Windows\\Q-Let", true},
      {"File Tree: C:\\Q-Let\\*.hlp", true},
      {"File Tree: C:\\*.*", false},                   // emptying a drive root
      {"File Tree: C:\\Windows\\*.dll", false},
      {"File Tree: C:\\Q-Let\\..\\*.*", false},
      {"File Tree: *.*", false},
      {"RegDB Key: Software\\Bright Fold", true},
      {"RegDB Key: Software", false},                  // a top-level key
      {"RegDB Key: ", false},
      {"RegDB Key: Software\\\\", false},
      {"RegDB Key: Software\\..\\System", false},
  };
  for (const Case& c : cases) {
    // A good line follows each case, to show that a refusal does not end the reading.
    const RemovalPlan plan = ReadInstallLog(std::string(c.line) + "\nFile Copy: C:\\Q-Let\\after.txt\n", kPlaces);
    // The good line always adds one step, so a planned file or tree makes two; a planned directory
    // or key shows in its own list.
    const bool planned = plan.steps.size() == 2 || plan.directories.size() == 1 || plan.keys.size() == 1;
    EXPECT_EQ(planned, c.planned) << c.line;
    EXPECT_EQ(plan.refused.size(), c.planned ? 0u : 1u) << c.line;
    // The good line's step comes last whether or not the case added one before it.
    EXPECT_EQ(plan.steps.back().path, "C:\\Q-Let\\after.txt") << c.line << ": the removal stopped";
  }
  // Values after a refused key belong to no key.
  const RemovalPlan plan =
      ReadInstallLog("RegDB Key: Software\\Q\nRegDB Key: Software\nRegDB Name: Version\n", kPlaces);
  ASSERT_EQ(plan.values.size(), 1u);
  // "Software\Q" was accepted as key 0, but the refused "Software" resets the current key. Without
  // that reset, Version would be planned under "Software\Q".
  EXPECT_EQ(plan.values[0].key, -1);
}

}  // namespace
}  // namespace qlet::install

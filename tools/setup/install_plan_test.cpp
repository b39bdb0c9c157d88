/*
 * Exercises the planning half of Setup on plain strings, with neither disk nor registry involved.
 * Tables of inputs drive the command-line parser and the directory normalizer, refused inputs
 * beside accepted ones. The log tests start from sampleRecord, change the fields they are about
 * and compose a log; they then compare its text, read it back with install::ReadInstallLog, or
 * expect an error and no usable log. Protected directories come from kPlaces and not from the
 * system, so the results do not depend on the machine that runs the tests.
 */
#include "tools/setup/install_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlet::setup {
namespace {

const install::ProtectedPlaces kPlaces{"C:\\windows", "C:\\windows\\system32"};

// A row that is not understood must leave options empty and give a message, so its quiet and
// directory columns are not compared. In the row "/D=C:\a /S" the switch at the end belongs to the
// directory, which is why quiet stays false there.
TEST(SetupCommandLine, QuietAndDirectorySwitches) {
  struct Case {
    const char* line;
    bool understood, quiet;
    const char* directory;
  } cases[] = {
      {"", true, false, ""},
      {"  /S  ", true, true, ""},
      {"/s", true, true, ""},
      {"/S /D=C:\\Program Files\\Q-Let", true, true, "C:\\Program Files\\Q-Let"},
      {"/d=C:\\Tools\\Q Let  ", true, false, "C:\\Tools\\Q Let"},
      {"/S /D=\"C:\\Program Files\\Q-Let\"", true, true, "C:\\Program Files\\Q-Let"},
      // Quoted whole, as programs quote an argument with blanks.
      {"/S \"/D=C:\\Program Files\\Q-Let\"", true, true, "C:\\Program Files\\Q-Let"},
      {"\"/D=C:\\Q Let\" \"/s\"", true, true, "C:\\Q Let"},
      {"/S \"/D=C:\\Q Let", false, false, ""},
      // /D= is the last switch: what follows it is the directory.
      {"/D=C:\\a /S", true, false, "C:\\a /S"},
      {"/S /D=", false, false, ""},
      {"/D=\"\"", false, false, ""},
      {"/X", false, false, ""},
      {"S", false, false, ""},
      {"/S/D=C:\\a", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedSetupLine parsed = ParseSetupCommandLine(c.line);
    // This has to be an ASSERT: the lines below dereference options, which is undefined when it is
    // empty. A mismatch here ends the whole test, so the rows after it are not tried.
    ASSERT_EQ(parsed.options.has_value(), c.understood) << parsed.error;
    if (!c.understood) {
      EXPECT_FALSE(parsed.error.empty());
      continue;
    }
    EXPECT_EQ(parsed.options->quiet, c.quiet);
    EXPECT_EQ(parsed.options->directory, c.directory);
  }
}

TEST(SetupCommandLine, DirectoriesAreNormalizedOrRefused) {
  struct Case {
    const char* typed;
    const char* normalized;  // nullptr: refused
  } cases[] = {
      {"C:\\Program Files\\Q-Let", "C:\\Program Files\\Q-Let"},
      {"  d:/Tools/Q-Let\\\\ ", "d:\\Tools\\Q-Let"},
      {"C:\\", nullptr},
      {"C:", nullptr},
      {"Q-Let", nullptr},
      {"\\Q-Let", nullptr},
      {"\\\\server\\share\\Q-Let", nullptr},
      {"C:\\Tools\\..\\Windows", nullptr},
      {"C:\\Tools\\. \\Q-Let", nullptr},
      {"C:\\Tools\\\\Q-Let", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto normalized = NormalizedDirectory(c.typed);
    ASSERT_EQ(normalized.has_value(), c.normalized != nullptr);
    if (c.normalized) {
      EXPECT_EQ(*normalized, c.normalized);
    }
  }
  // The order matters as much as the content, since Install creates directories in the order of
  // the chain and a parent has to exist before its child. A directory directly below the drive
  // root gives a chain of one.
  EXPECT_EQ(DirectoryChain("C:\\Program Files\\Bright Fold\\Q-Let"),
            (std::vector<std::string>{"C:\\Program Files", "C:\\Program Files\\Bright Fold",
                                      "C:\\Program Files\\Bright Fold\\Q-Let"}));
  EXPECT_EQ(DirectoryChain("C:\\Q"), std::vector<std::string>{"C:\\Q"});
}

// A first installation with every package file present, the optional Q-Let.dat included. Only the
// program directory counts as made, and only the uninstall entry itself is in keys, as when its
// parent keys exist already. Tests that need other directories or keys overwrite those fields.
InstallRecord sampleRecord(const std::string& directory = "C:\\Program Files\\Q-Let") {
  InstallRecord record;
  record.programDirectory = directory;
  for (const char* name : {"Q-Let.exe", "Q-LHook.dll", "Q-LDel.exe", "Q-Let.dat", "Q-Let.html"})
    record.files.push_back(directory + "\\" + name);
  record.shortcut = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Q-Let.lnk";
  record.madeDirectories = {directory};
  record.keys = {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q-Let"};
  return record;
}

TEST(InstallLogWriter, WritesTheLinesTheUninstallerReads) {
  const ComposedLog log = ComposeInstallLog(sampleRecord(), kPlaces);
  ASSERT_EQ(log.error, "");
  // The record holds five files, yet twelve File Copy lines are expected: those five, the six
  // names of kFilesMadeByProgram and the log itself. The last two lines belong together: the Run
  // key comes first and the RegDB Name line names the value in it.
  EXPECT_EQ(log.text,
            "Made Dir: C:\\\\Program Files\\\\Q-Let\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.exe\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-LHook.dll\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-LDel.exe\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.dat\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.html\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.Pat\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.Grey\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.Rgb\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.Bgr\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.Log\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.History\r\n"
            "File Copy: C:\\\\Program Files\\\\Q-Let\\\\Q-Let.0\r\n"
            "Shell Link: C:\\\\ProgramData\\\\Microsoft\\\\Windows\\\\Start Menu\\\\Programs\\\\Q-Let.lnk\r\n"
            "RegDB Key: Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Q-Let\r\n"
            "RegDB Key: Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run\r\n"
            "RegDB Name: Q-Let\r\n");
}

// The log read back by the uninstaller's reader names exactly what was installed.
TEST(InstallLogWriter, ReadsBackAsExactlyTheInstallation) {
  // Two levels of made directories and two levels of keys are used so that a wrong order would
  // show; with one entry each, as in sampleRecord, any order would pass.
  InstallRecord record = sampleRecord("D:\\Apps\\Bright Fold\\Q-Let");
  record.madeDirectories = {"D:\\Apps\\Bright Fold", "D:\\Apps\\Bright Fold\\Q-Let",
                            "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"};
  record.keys = {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q-Let"};
  const ComposedLog log = ComposeInstallLog(record, kPlaces);
  ASSERT_EQ(log.error, "");
  const install::RemovalPlan read = install::ReadInstallLog(log.text, kPlaces);
  std::vector<std::string> files;
  // The shortcut comes back as an ordinary File step, although the log writes it as a Shell Link
  // line, so it is expected at the end of the same list as the files.
  for (const auto& step : read.steps) {
    EXPECT_EQ(step.kind, install::RemovalPlan::Step::Kind::File);
    files.push_back(step.path);
  }
  EXPECT_EQ(files, (std::vector<std::string>{
                       "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.exe", "D:\\Apps\\Bright Fold\\Q-Let\\Q-LHook.dll",
                       "D:\\Apps\\Bright Fold\\Q-Let\\Q-LDel.exe", "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.dat",
                       "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.html", "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.Pat",
                       "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.Grey",
                       "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.Rgb", "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.Bgr", "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.Log", "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.History",
                       "D:\\Apps\\Bright Fold\\Q-Let\\Q-Let.0",
                       "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Q-Let.lnk"}));
  // Removed last-first: the program directory before its parent.
  EXPECT_EQ(read.directories, record.madeDirectories);
  // The uninstall entry before the key it was made in; the Run key keeps itself, loses the value.
  EXPECT_EQ(read.keys, (std::vector<std::string>{"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q-Let",
                                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Run"}));
  ASSERT_EQ(read.values.size(), 1u);
  EXPECT_EQ(read.values[0].name, "Q-Let");
  // An index into read.keys, not a registry handle: entry 0 is the uninstall entry, 1 its parent
  // and 2 the Run key that holds the value.
  EXPECT_EQ(read.values[0].key, 2);
  EXPECT_TRUE(read.refused.empty());
}

TEST(InstallLogWriter, RefusesWhatTheUninstallerWouldMisread) {
  // A directory of n letters after "C:\" gives, for the longest file name "Q-Let.History", the
  // line "File Copy: C:\\<n letters>\\Q-Let.History" of 11 + 4 + n + 2 + 13 characters.
  const auto withDirectoryLetters = [](std::size_t n) { return "C:\\" + std::string(n, 'd'); };
  // With n = 225 the longest line has 30 + 225 = 255 characters, the most that is accepted. The
  // next case has one letter more, makes 256 and must be refused; the pair pins the limit from
  // both sides.
  EXPECT_EQ(ComposeInstallLog(sampleRecord(withDirectoryLetters(255 - 30)), kPlaces).error, "");
  const ComposedLog tooLong = ComposeInstallLog(sampleRecord(withDirectoryLetters(255 - 29)), kPlaces);
  EXPECT_NE(tooLong.error.find("too long"), std::string::npos) << tooLong.error;
  // A refused log must come with empty text, so that a caller cannot write a partial one by
  // mistake.
  EXPECT_EQ(tooLong.text, "");

  // A name that the system could not hand over in the code page comes as '?': refused.
  const ComposedLog unreadable = ComposeInstallLog(sampleRecord("C:\\Programme\\Q?Let"), kPlaces);
  EXPECT_NE(unreadable.error.find("refuse"), std::string::npos) << unreadable.error;
  EXPECT_EQ(unreadable.text, "");

  // Directories that the uninstaller must never remove.
  InstallRecord intoWindows = sampleRecord("C:\\windows\\Q-Let");
  // The made directory is what differs from an ordinary record here: it is the protected Windows
  // directory itself. The test asks for some error and leaves its wording open.
  intoWindows.madeDirectories = {"C:\\windows"};
  EXPECT_NE(ComposeInstallLog(intoWindows, kPlaces).error, "");
}

TEST(InstallLogWriter, AnUpdateKeepsTheDirectoriesOfTheFirstInstallation) {
  InstallRecord first = sampleRecord();
  // The error is not looked at here, but a refused log would have empty text and the next
  // expectation would then fail.
  const std::string firstLog = ComposeInstallLog(first, kPlaces).text;
  EXPECT_EQ(DirectoriesOfEarlierLog(firstLog, kPlaces), std::vector<std::string>{"C:\\Program Files\\Q-Let"});
  // Neither line may yield a directory: the first is of another kind, and the second names a drive
  // root.
  EXPECT_TRUE(DirectoriesOfEarlierLog("RegDB Key: Software\\x\\y\r\nMade Dir: C:\\\r\n", kPlaces).empty());
}

}  // namespace
}  // namespace qlet::setup

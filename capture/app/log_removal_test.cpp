/*
 * Checks the switch parser and LogRemoval against an in-memory file system and registry. The
 * fixture fills a FakeSystem with a small installation, a test adds a log through log(), and
 * LogRemoval then works on that fake, so the tests compare what is left in its maps and which
 * messages, traces and waits it recorded. Each test gets a fresh fixture, but calls within one
 * test add to the same records.
 */
#include "capture/app/log_removal.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qlet::app {
namespace {

// Files, directories and registry keys in memory. A file may be held by another program for
// a number of tries.
class FakeSystem : public RemovalSystem {
 public:
  std::map<std::string, std::string> files;  // path -> content
  std::map<std::string, int> held;           // path -> tries that are still refused
  std::set<std::string> directories;
  std::map<std::string, std::set<std::string>> keys[2];  // [machine] path -> value names
  std::vector<std::string> messages, traces;
  int waits = 0;

  std::optional<std::string> readFile(const std::string& path) override {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool canOpenForReading(const std::string& path) override { return files.count(path) != 0; }
  unsigned deleteFile(const std::string& path) override {
    // canOpenForReading ignores `held`, so a held file still reaches this call. Each refusal uses
    // up one try, and operator[] gives 0 for a path that was never held.
    if (held[path] > 0) {
      --held[path];
      return 5;
    }
    return files.erase(path) ? 0 : 2;
  }
  std::vector<std::string> findFiles(const std::string& pattern, std::size_t limit) override {
    // "DIR\*.EXT" or "DIR\*.*" over files and directories directly in DIR.
    const std::string directory = pattern.substr(0, pattern.find_last_of('\\') + 1);
    const std::string extension = pattern.substr(pattern.find_last_of('.'));
    // Both dot entries are returned for every pattern, so DeleteFileTree has to skip them; they
    // count towards `limit` too.
    std::vector<std::string> names = {".", ".."};
    auto consider = [&](const std::string& path) {
      if (path.rfind(directory, 0) != 0) return;
      const std::string name = path.substr(directory.size());
      // A further backslash means the entry lies deeper: for "C:\Q-Let\Help\*.hlp",
      // "Sub.hlp\inner.hlp" is dropped while the directory "Sub.hlp" itself matches.
      if (name.find('\\') != std::string::npos) return;
      if (extension == ".*" || (name.size() >= extension.size() && name.substr(name.size() - extension.size()) == extension))
        if (names.size() < limit) names.push_back(name);
    };
    for (const auto& [path, content] : files) consider(path);
    for (const auto& path : directories) consider(path);
    return names;
  }
  bool isEmptyDirectory(const std::string& path) override {
    // The trailing backslash keeps a sibling such as "C:\Q-Let2" from counting as content of
    // "C:\Q-Let".
    const std::string inside = path + "\\";
    for (const auto& [file, content] : files)
      if (file.rfind(inside, 0) == 0) return false;
    for (const auto& directory : directories)
      if (directory.rfind(inside, 0) == 0) return false;
    return directories.count(path) != 0;
  }
  bool removeDirectory(const std::string& path) override { return directories.erase(path) != 0; }
  void waitForFile() override { ++waits; }
  bool keyExists(bool machine, const std::string& path) override { return keys[machine].count(path) != 0; }
  long deleteValue(bool machine, const std::string& key, const std::string& name) override {
    // operator[] would create a missing key, so callers must ask keyExists first, as
    // CleanRegistryKey does.
    return keys[machine][key].erase(name) ? 0 : 2;
  }
  long deleteKey(bool machine, const std::string& parent, const std::string& name) override {
    return keys[machine].erase(parent + "\\" + name) ? 0 : 2;
  }
  void message(std::string_view icon, const std::string& text) override {
    messages.push_back(std::string(icon) + ": " + text);
  }
  void trace(const std::string& line) override { traces.push_back(line); }
};

// The rows set accepted forms beside near misses: "/2u" lacks the colon, "/2x:" has the wrong
// letter and "-u" the wrong leading character.
TEST(UninstallSwitches, AreReadInEitherCase) {
  using Kind = UninstallSwitch::Kind;
  struct Case {
    const char* line;
    Kind kind;
    const char* log;
  } cases[] = {
      {"/u", Kind::FirstStage, ""},         {"/U", Kind::FirstStage, ""},
      {"/uninstall", Kind::FirstStage, ""}, {"/2u:C:\\Q-Let\\Q-Let.0", Kind::SecondStage, "C:\\Q-Let\\Q-Let.0"},
      {"/2U:C:\\x.0", Kind::SecondStage, "C:\\x.0"}, {"/pu:C:\\x.0", Kind::QuietSecondStage, "C:\\x.0"},
      {"/PU:", Kind::QuietSecondStage, ""}, {"u", Kind::None, ""},
      {"/x", Kind::None, ""},               {"/", Kind::None, ""},
      {"/2u", Kind::None, ""},              {"/2x:C:\\x.0", Kind::None, ""},
      {"-u", Kind::None, ""},
  };
  for (const Case& c : cases) {
    const UninstallSwitch parsed = ParseUninstallSwitch(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.logPath, c.log) << c.line;
  }
}

const install::ProtectedPlaces kPlaces{"C:\\Windows", "C:\\Windows\\system32"};
// The log lies inside C:\Q-Let, so that directory is not empty while the log exists.
constexpr char kLog[] = "C:\\Q-Let\\Q-Let.0";

class LogRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sub.hlp is a directory whose name matches the tree pattern, so the search returns it and
    // DeleteLoggedFile must pass it over.
    system_.files = {{"C:\\Q-Let\\Q-Let.Exe", "exe"}, {"C:\\Q-Let\\Help\\a.hlp", "a"},
                     {"C:\\Q-Let\\Help\\b.hlp", "b"}, {"C:\\Q-Let\\Help\\keep.txt", "user"},
                     {"C:\\Q-Let\\Help\\Sub.hlp\\inner.hlp", "inner"}};
    system_.directories = {"C:\\Q-Let", "C:\\Q-Let\\Help", "C:\\Q-Let\\Help\\Sub.hlp", "C:\\Q-Let\\Empty"};
    // Parent keys are listed too, since CleanRegistryKey skips a root where the parent does not
    // exist. The user root below has no CurrentVersion, so Run is handled under the machine root
    // alone.
    system_.keys[1] = {{"Software\\Bright Fold", {}},
                       {"Software\\Bright Fold\\Q-Let", {"Path", "Edition"}},
                       {"Software\\Microsoft\\Windows\\CurrentVersion", {}},
                       {"Software\\Microsoft\\Windows\\CurrentVersion\\Run", {"Q-Let", "Other"}}};
    system_.keys[0] = {{"Software\\Bright Fold", {}}, {"Software\\Bright Fold\\Q-Let", {"Path", "Mine"}}};
  }
  void log(const std::string& text) { system_.files[kLog] = text; }

  FakeSystem system_;
};

TEST_F(LogRemovalTest, RemovesWhatTheLogNamesAndKeepsTheRest) {
  log("File Copy: C:\\Q-Let\\Q-Let.Exe\n"
      "File Tree: C:\\Q-Let\\Help\\*.hlp\n"
      "Made Dir: C:\\Q-Let\n"
      "Made Dir: C:\\Q-Let\\Help\n"
      "Made Dir: C:\\Q-Let\\Empty\n"
      "RegDB Key: Software\\Bright Fold\\Q-Let\n"
      "RegDB Name: Path\n"
      "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\Run\n"
      "RegDB Name: Q-Let\n"
      "File Copy: C:\\Windows\\..\\boot.ini\n");
  LogRemoval removal(system_, kPlaces, false);
  ASSERT_TRUE(removal.RemoveByLog(kLog));
  // The files and the tree's matches go; the user's file and the subdirectory stay.
  EXPECT_EQ(system_.files.count("C:\\Q-Let\\Q-Let.Exe"), 0u);
  EXPECT_EQ(system_.files.count("C:\\Q-Let\\Help\\a.hlp") + system_.files.count("C:\\Q-Let\\Help\\b.hlp"), 0u);
  EXPECT_EQ(system_.files.count("C:\\Q-Let\\Help\\keep.txt"), 1u);
  EXPECT_EQ(system_.files.count("C:\\Q-Let\\Help\\Sub.hlp\\inner.hlp"), 1u);
  // Directories last first, only when empty; the others are reported.
  EXPECT_EQ(system_.directories.count("C:\\Q-Let\\Empty"), 0u);
  EXPECT_EQ(system_.directories.count("C:\\Q-Let\\Help"), 1u);
  // The order follows the reversed directories: Empty goes without a message, Help still holds
  // keep.txt and Sub.hlp, and C:\Q-Let still holds Help and the log.
  EXPECT_EQ(system_.messages,
            (std::vector<std::string>{"warning: Can not remove directory C:\\Q-Let\\Help",
                                      "warning: Can not remove directory C:\\Q-Let",
                                      "information: Program successfully uninstalled."}));
  // The product's key goes under both roots (with the values the log names); the Run key
  // only loses its value.
  EXPECT_EQ(system_.keys[1].count("Software\\Bright Fold\\Q-Let"), 0u);
  // The whole key goes, including "Mine", a value the log does not name.
  EXPECT_EQ(system_.keys[0].count("Software\\Bright Fold\\Q-Let"), 0u);
  EXPECT_EQ(system_.keys[1]["Software\\Microsoft\\Windows\\CurrentVersion\\Run"], std::set<std::string>{"Other"});
  EXPECT_NE(std::find(system_.traces.begin(), system_.traces.end(), "RegDeleteKey(Run) return 0"),
            system_.traces.end());
  // The hostile line was refused and traced, nothing outside was touched.
  EXPECT_EQ(system_.traces.front().rfind("Refused, ", 0), 0u);
}

TEST_F(LogRemovalTest, HeldFilesAreTriedAgainWithinABound) {
  // Three refusals give three waits, and the fourth delete call succeeds.
  system_.held["C:\\Q-Let\\Q-Let.Exe"] = 3;
  LogRemoval removal(system_, kPlaces, false);
  removal.DeleteLoggedFile("C:\\Q-Let\\Q-Let.Exe");
  EXPECT_EQ(system_.files.count("C:\\Q-Let\\Q-Let.Exe"), 0u);
  EXPECT_EQ(system_.waits, 3);
  EXPECT_TRUE(system_.messages.empty());

  system_.files["C:\\Q-Let\\stuck.dll"] = "x";
  // Far more refusals than the loop allows: the 51st ends it with the warning and no further wait,
  // so 50 waits are added to the earlier 3.
  system_.held["C:\\Q-Let\\stuck.dll"] = 1000000;
  removal.DeleteLoggedFile("C:\\Q-Let\\stuck.dll");
  EXPECT_EQ(system_.waits, 3 + kDeleteTries);
  EXPECT_EQ(system_.messages, std::vector<std::string>{"warning: Can not delete file C:\\Q-Let\\stuck.dll, error 5"});
  // A file that is already gone is passed over without a word.
  removal.DeleteLoggedFile("C:\\Q-Let\\gone.txt");
  EXPECT_EQ(system_.messages.size(), 1u);
}

TEST_F(LogRemovalTest, MissingLogAndQuietMode) {
  LogRemoval loud(system_, kPlaces, false);
  // log() has not been called yet, so readFile finds nothing at kLog.
  EXPECT_FALSE(loud.RemoveByLog(kLog));
  EXPECT_EQ(system_.messages, std::vector<std::string>{"error: Installation log file C:\\Q-Let\\Q-Let.0 not found"});
  // Cleared so that the final check for no messages speaks for the quiet runs only; the loud run
  // returned before it traced anything.
  system_.messages.clear();
  LogRemoval quiet(system_, kPlaces, true);
  EXPECT_FALSE(quiet.RemoveByLog(kLog));
  log("File Copy: C:\\Q-Let\\Q-Let.Exe\nMade Dir: C:\\Q-Let\n");
  // C:\Q-Let still holds files and cannot go, yet the result is true and the warning is dropped:
  // the return value tells only whether the log was read.
  EXPECT_TRUE(quiet.RemoveByLog(kLog));
  EXPECT_EQ(system_.files.count("C:\\Q-Let\\Q-Let.Exe"), 0u);
  EXPECT_TRUE(system_.messages.empty());
  EXPECT_TRUE(system_.traces.empty());
}

}  // namespace
}  // namespace qlet::app

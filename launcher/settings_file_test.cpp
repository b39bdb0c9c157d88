/*
 * Checks the INI text functions on literal strings first, then the settings file with real files
 * and injected faults. The tables spell out every byte, because the edits promise to leave
 * untouched lines as they were, down to their line ends. Each edited text is also read back, so
 * the writing and the reading side are held to the same idea of where a key is.
 */
#include "launcher/settings_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/files/file_faults.h"
#include "common/files/replace_file.h"

namespace hopline {
namespace {

namespace fs = std::filesystem;

// A key with nothing after '=' has an empty value, while a missing key gives nullopt; the two must
// stay apart. The first match wins for keys and for sections alike, so a key in a second
// [Settings] is not found. Quotes are removed just when both ends match, which is why "1' stays
// whole.
TEST(SettingsText, ReadsValuesAsTheProfileFunctionsDo) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"[Settings]\r\nRun=1\r\nTime=0\r\n", "Time", "0"},
      {"[settings]\nrun = 1 \n", "RUN", "1"},
      {"  [ Settings ]  \r\n\tRun\t=\t\"1\"\r\n", "Run", "1"},
      {"[Settings]\r\nRun='0'", "Run", "0"},
      {"[Settings]\r\nRun=\"1'", "Run", "\"1'"},
      {"[Settings]\r\nRun=a=b", "Run", "a=b"},
      {"[Settings]\r\nRun=", "Run", ""},
      {"\xEF\xBB\xBF[Settings]\r\nRun=1\r\n", "Run", "1"},
      {"[Settings]\rRun=1\rTime=1", "Time", "1"},
      {"[Settings]\r\nRun=1\r\nRun=0\r\n", "Run", "1"},
      {"[Settings]\r\n[Other]\r\nRun=1\r\n", "Run", std::nullopt},
      {"Run=1\r\n[Settings]\r\n", "Run", std::nullopt},
      {"[Settings]\r\n;Run=1\r\nRun\r\n", "Run", std::nullopt},
      {"[Settings]\r\nRun=1\r\n[Settings]\r\nTime=1\r\n", "Time", std::nullopt},
      {"", "Run", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(iniValue(c.text, "Settings", c.key), c.value) << c.text;
}

// Three situations are covered: rewriting a line, adding a key to a section and adding the
// section. The rewritten "  run = "0" " becomes "Run=1", losing its indentation and quotes, but
// keeps its LF. New lines copy the first line end of the text, so "[Other]\nx=1" grows with LF,
// and a text without one gets CR LF.
TEST(SettingsText, SettingAKeyKeepsEverythingElse) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
    const char* expected;
  } cases[] = {
      {"", "Run", "1", "[Settings]\r\nRun=1\r\n"},
      {"[Settings]\r\nRun=0\r\nTime=1\r\n", "Run", "1", "[Settings]\r\nRun=1\r\nTime=1\r\n"},
      {"; mine\n[Settings]\n  run = \"0\" \n\n[Other]\nRun=0\n", "Run", "1",
       "; mine\n[Settings]\nRun=1\n\n[Other]\nRun=0\n"},
      {"[Settings]\r\nRun=0\r\n; note\r\n\r\n[Other]\r\nx=1\r\n", "Time", "1",
       "[Settings]\r\nRun=0\r\nTime=1\r\n; note\r\n\r\n[Other]\r\nx=1\r\n"},
      {"[Settings]", "Time", "0", "[Settings]\r\nTime=0\r\n"},
      {"[Settings]\nRun=1", "Time", "0", "[Settings]\nRun=1\nTime=0\n"},
      {"[Other]\nx=1", "Run", "1", "[Other]\nx=1\n[Settings]\nRun=1\n"},
      {"\xEF\xBB\xBF[Settings]\r\nRun=0\r\n", "Run", "1", "\xEF\xBB\xBF[Settings]\r\nRun=1\r\n"},
      {"[Settings]\rRun=0\r\n", "Run", "1", "[Settings]\rRun=1\r\n"},
  };
  for (const Case& c : cases) {
    const std::string edited = withIniValue(c.text, "Settings", c.key, c.value);
    EXPECT_EQ(edited, c.expected) << c.text;
    // Reading back would fail if the key had landed under the wrong section, such as below
    // [Other].
    EXPECT_EQ(iniValue(edited, "Settings", c.key), c.value) << c.text;
  }
}

// A storable text must read back unchanged. Blanks at the ends would be trimmed and a matching
// pair of quotes stripped, while a single or mismatched quote survives. An '=' is fine in a value,
// as the line is split at the first one, but in a name it would cut the name short.
TEST(SettingsText, StorableNamesAndValues) {
  for (const char* name : {"Run", "a b", "x'"}) EXPECT_TRUE(iniNameStorable(name)) << name;
  for (const char* name : {"", " Run", "Run ", "a=b", ";x", "[x", "a]", "a\nb"})
    EXPECT_FALSE(iniNameStorable(name)) << name;
  for (const char* value : {"", "1", "a=b", "\"x", "'x\""}) EXPECT_TRUE(iniValueStorable(value)) << value;
  for (const char* value : {" 1", "1\t", "\"x\"", "''", "a\rb"}) EXPECT_FALSE(iniValueStorable(value)) << value;
}

// Gives each test its own empty folder, named after the test. file_ is just a path at first, so a
// test starts with no settings file unless it makes one.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hopline_settings_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "Settings.ini";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string content() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_, file_;
};

// The second write has to add to the section made by the first, not start another. Reading "run"
// finds "Run", since case is ignored.
TEST_F(SettingsFile, WritesCreateTheFileAndReadBack) {
  EXPECT_EQ(readSetting(file_, "Run"), std::nullopt);
  ASSERT_TRUE(writeSetting(file_, "Run", "1"));
  ASSERT_TRUE(writeSetting(file_, "Time", "0"));
  EXPECT_EQ(content(), "[Settings]\r\nRun=1\r\nTime=0\r\n");
  EXPECT_EQ(readSetting(file_, "run"), "1");
  EXPECT_EQ(readSetting(file_, "Time"), "0");
}

// The new text is longer than 5 bytes, so the write fault strikes partway through the content,
// when a file edited in place would already be damaged.
TEST_F(SettingsFile, AFailedWriteKeepsTheOldFile) {
  const std::string old = "[Settings]\r\nRun=0\r\n; kept\r\n";
  const struct {
    const char* name;
    qlet::files::FileFaults faults;
  } faults[] = {{"write", qlet::files::FileFaults::writeFailsAt(5)},
                {"create", qlet::files::FileFaults::createFails()},
                {"replace", qlet::files::FileFaults::replaceFails()}};
  for (const auto& fault : faults) {
    // Written anew for each fault, so that one round's outcome can't affect the next.
    std::ofstream(file_, std::ios::binary) << old;
    FileResult result;
    {
      // Ends with the block, before the checks below touch the disk.
      qlet::files::ScopedFileFaults scoped(fault.faults);
      result = writeSetting(file_, "Run", "1");
    }
    EXPECT_FALSE(result) << fault.name;
    EXPECT_NE(result.error.find("Settings.ini"), std::string::npos) << fault.name << ": " << result.error;
    EXPECT_EQ(content(), old) << fault.name;
    EXPECT_FALSE(fs::exists(qlet::files::temporaryFileFor(file_))) << fault.name;
  }
}

// Reading reports no value, just as for a missing file, so the write has to make the distinction
// itself and refuse.
TEST_F(SettingsFile, AnUnreadableFileIsNotWrittenOver) {
  fs::create_directory(file_);  // exists, but is no file
  EXPECT_EQ(readSetting(file_, "Run"), std::nullopt);
  EXPECT_FALSE(writeSetting(file_, "Run", "1"));
  EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
}  // namespace hopline

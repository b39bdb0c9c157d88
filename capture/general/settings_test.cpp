/*
 * Checks the store through its public functions: how paths parse, which ones are refused, and what
 * reads and writes leave in real files. Most tests use a scratch settings file, write its exact
 * bytes, call the store and compare the bytes afterwards. The two parser tests run without that
 * fixture, so they save the process-wide state and put it back themselves. Message boxes are
 * caught by a recording host, which is installed for one test and removed before it goes out of
 * scope.
 */
#include "capture/general/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "capture/general/app_error.h"
#include "capture/general/system_host.h"
#include "capture/general/scratch_settings_test.h"
#include "capture/platform/profile_store_cases.h"
#include "common/files/replace_file.h"

namespace qlet {
namespace {


std::string readAll(const std::string& path) {
  // Binary mode keeps CR LF pairs as they are stored, since the tests compare exact line ends.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
  // Opening without append empties the file, so each call replaces the whole content.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Answers boxes and keeps what they showed.
class RecordingHost : public SystemHost {
 public:
  struct Box {
    std::string text, title;
    unsigned type;
  };
  std::vector<Box> boxes;
  // Returned for every box, so a test sets it before the call whose button it checks.
  int answer = mb::kIdOk;

  int messageBox(std::string_view text, std::string_view title, unsigned type) override {
    boxes.push_back({std::string(text), std::string(title), type});
    return answer;
  }
  void breakIntoDebugger() override {}
  // A function marked noreturn must not come back, so a test that gets here is aborted.
  [[noreturn]] void endProcess(int) override { std::abort(); }
  void playSound(Sound) override {}
  void sleep(unsigned) override {}
  std::uint32_t milliseconds() override { return 0; }
  std::string executablePath() override { return "/opt/Q-Let/Q-Let.exe"; }
  std::vector<std::uintptr_t> returnAddresses(unsigned) override { return {0x401000, 0x402000}; }
};

using SettingsTest = testing::ScratchSettingsTest;

TEST_F(SettingsTest, SharedCaseTable) {
  for (const store_cases::Case& testCase : store_cases::Cases()) {
    // Names the failing row, as all rows share one expectation.
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(testCase.expected, store_cases::RunCase(testCase, fixture_));
  }
}

TEST(ConfigPath, ParsesPrefixesDefaultsAndModes) {
  // The snapshot also restores the base, so the value returned by PushBase can be dropped.
  const StoreSnapshot saved = SaveStoreState();
  PushBase("|Q-Let.Ini|%s");
  struct Row {
    const char* text;
    const char* file;
    const char* section;
    const char* key;
    const char* value;  // nullptr: none
    char mode;
    bool translate;
  } rows[] = {
      {"Options|Selection Mode|3", "Q-Let.Ini", "Options", "Selection Mode", "3", '=', false},
      {"?Options|Trace path|", "Q-Let.Ini", "Options", "Trace path", "", '?', false},
      {"|Win.Ini|Bright Fold|Hotkey HWND", "Win.Ini", "Bright Fold", "Hotkey HWND", nullptr, '+', false},
      {"`Menu|Left", "Q-Let.Ini", "Menu", "Left", nullptr, '+', true},
      {"?`Message|FooTitle|%s", "Q-Let.Ini", "Message", "FooTitle", "%s", '?', true},
      {"|File|?Sect|`Key|a|b", "File", "Sect", "Key", "a|b", '?', true},
      {"+Run|MainWindow", "Q-Let.Ini", "Run", "MainWindow", nullptr, '+', false},
      {"=Emu|Entry", "Q-Let.Ini", "Emu", "Entry", nullptr, '=', false},
      {"|HKEY_CURRENT_USER|Software\\Run|", "HKEY_CURRENT_USER", "Software\\Run", "", nullptr, '+', false},
  };
  // In "|File|?Sect|`Key|a|b" the mode comes from the section and the translation from the key;
  // the last bar belongs to the default.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const ConfigPath path = ConfigPath::Parse(row.text);
    EXPECT_EQ(row.file, path.file);
    EXPECT_EQ(row.section, path.section);
    EXPECT_EQ(row.key, path.key);
    EXPECT_EQ(row.value != nullptr, path.value.has_value());
    // A mismatch in presence was reported just above; the guard keeps an empty optional from being
    // dereferenced.
    if (row.value && path.value) {
      EXPECT_EQ(row.value, *path.value);
    }
    EXPECT_EQ(row.mode, path.mode);
    EXPECT_EQ(row.translate, path.translate);
  }
  // A separate value replaces the default part.
  const ConfigPath separate = ConfigPath::Parse("Internet|MHome", "x");
  // No prefix asks for '=': the separate value alone changes the mode.
  EXPECT_EQ('=', separate.mode);
  EXPECT_EQ("x", separate.value.value_or("-"));
  RestoreStoreState(saved);
}

TEST(ConfigPath, MalformedPathsAreInternalErrors) {
  const StoreSnapshot saved = SaveStoreState();
  PushBase("|Q-Let.Ini|%s");
  // The first path splits well but has mode '?' without a default. The others lack a bar after the
  // file or section; "Options" becomes "|Q-Let.Ini|Options".
  for (const char* text : {"?Options|NoDefault", "|File|OnlySection", "|File", "Options"}) {
    SCOPED_TRACE(text);
    try {
      ConfigPath::Parse(text);
      ADD_FAILURE() << "parsed";
    } catch (const AppError& error) {
      // An AppError of another kind fails the test too.
      EXPECT_TRUE(error.is(kAssertionFailed)) << error.text();
    }
  }
  // No base yet: relative paths have no file.
  PopBase("");
  EXPECT_THROW(ConfigPath::Parse("Options|Key"), AppError);
  RestoreStoreState(saved);
}

TEST_F(SettingsTest, UnknownRootsAndLineFeedsInProfilesAreInternalErrors) {
  // The name begins like a registry root, so it gets past the profile branch and fails in the
  // table of roots.
  EXPECT_THROW(ReadString("|HKEY_NOWHERE|Software|Value|x"), AppError);
  EXPECT_THROW(WriteString("Options|Text", "two\nlines"), AppError);
  // These four break one rule each: the key is missing, the leading bar is missing, a default
  // follows the key, and a mode prefix stands before the section.
  EXPECT_THROW(SetLanguage("|%s|%s"), AppError);
  EXPECT_THROW(SetLanguage("%s|%s|%s"), AppError);
  EXPECT_THROW(SetLanguage("|%s|%s|%s|default"), AppError);
  EXPECT_THROW(SetLanguage("|%s|?%s|%s"), AppError);
}

TEST_F(SettingsTest, SetLanguageWritesOnlyAChange) {
  SetLanguage("|%s.de|%s|%s");
  EXPECT_EQ("|%s.de|%s|%s", LanguageTemplate());
  EXPECT_EQ("[Options]\r\nLanguage=|%s.de|%s|%s\r\n", readAll(ini()));
  writeAll(ini(), "[Options]\r\n; hand-written\r\nLanguage = |%s.de|%s|%s\r\n");
  // The same template is already stored. A write would have changed "Language = " to "Language=",
  // so the kept blanks show that none took place.
  SetLanguage("|%s.de|%s|%s");
  EXPECT_EQ("[Options]\r\n; hand-written\r\nLanguage = |%s.de|%s|%s\r\n", readAll(ini()));
}

TEST_F(SettingsTest, ProfileFilesKeepTheirLayoutAndGainCrLf) {
  writeAll(ini(), "; settings\n[A]\nOne = 1\n\n; about B\n[B]\nTwo=2\n");
  WriteString("A|New", "n");
  // Section and key match without regard to case, and the key keeps its stored spelling "One".
  WriteString("a|one", "first");
  WriteString("C|Three", "3");
  // The new key goes before the blank line that ends its section, and a new section goes to the
  // end. The whole file gets CR LF, but only the rewritten key loses the blanks around its '='.
  EXPECT_EQ("; settings\r\n[A]\r\nOne=first\r\nNew=n\r\n\r\n; about B\r\n[B]\r\nTwo=2\r\n[C]\r\nThree=3\r\n",
            readAll(ini()));
}

TEST_F(SettingsTest, BareFileNamesLieInTheWindowsDirectoryWhateverTheirCase) {
  writeAll(dir_ + "win.ini", "[Mail]\r\nMAPI=1\r\n");
  // The default is 0, so 1 can only come from the stored key.
  EXPECT_EQ(1, ReadInt("|WIN.INI|MAIL|MAPI", 0));
  WriteString("|Win.Ini|Bright Fold|Hotkey HWND", "1234");
  EXPECT_EQ("[Mail]\r\nMAPI=1\r\n[Bright Fold]\r\nHotkey HWND=1234\r\n", readAll(dir_ + "win.ini"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  // A write that took the spelling "Win.Ini" literally would add a second name on a case-sensitive
  // file system.
  EXPECT_EQ(std::vector<std::string>{"win.ini"}, names);
}

TEST_F(SettingsTest, WritesReplaceTheFileAtomically) {
  writeAll(ini(), "[A]\r\nOne=1\r\n");
  // A directory where the temporary file would go: the write fails and the file stays whole.
  std::filesystem::create_directory(qlet::files::temporaryFileFor(ini()));
  // The failed write raises nothing; the unchanged bytes are the only sign of it.
  WriteString("A|Two", "2");
  EXPECT_EQ(readAll(ini()), "[A]\r\nOne=1\r\n");
  // Only the blocking directory and the settings file may remain, so no temporary file is left
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "Q-Let.Ini") << entry.path();
}

TEST_F(SettingsTest, PushBaseNestsRelativePaths) {
  writeAll(ini(), "[Log]\r\nTiming=Fast\r\n[Message]\r\nHotkeyCannotLoadText=Cannot load %s\r\n");
  {
    ScopedBase log("Log|%s");
    EXPECT_EQ("Fast", ReadString("Timing"));
    {
      // A base with a leading bar replaces the outer one instead of nesting in it, as the file in
      // the message shows.
      ScopedBase absolute("|" + dir_ + "Other.ini|S|%s");
      EXPECT_EQ(dir_ + "Other.ini [S] Key= not found", ReadString("Key"));
    }
    // The key exists, so "Off" is not used; "Fast" shows that the outer base is back.
    EXPECT_EQ("Fast", ReadString("Timing|Off"));
  }
  // This base ends inside the key: "HotkeyCannotLoad" and "Text" join into one name.
  const std::string saved = PushBase("Message|HotkeyCannotLoad%s");
  EXPECT_EQ("Cannot load %s", ReadString("Text"));
  PopBase(saved);
  EXPECT_EQ("Fast", ReadString("Log|Timing"));
}

TEST_F(SettingsTest, APercentInASectionNameStandsForItself) {
  writeAll(ini(), "[Fonts 100%s%d]\r\nBold=1\r\n");
  EXPECT_EQ(escapePercent("100%s%d"), "100%%s%%d");
  // Pushing inserts the escaped name as an argument and leaves "%%" alone. The read then formats
  // the base, which turns "%%s%%d" back into "%s%d".
  ScopedBase section(escapePercent("Fonts 100%s%d") + "|%s");
  EXPECT_EQ(ReadInt("Bold", 0), 1);
}

TEST_F(SettingsTest, ShowMessageReadsTextAndTitle) {
  writeAll(ini(),
           "[Message]\r\nHotkeyCannotLoadText=Cannot load %s (%d)\r\nHotkeyCannotLoadTitle=%s: hot key\r\n"
           "LinesText1=one\r\nLinesText2=two %s\r\n");
  RecordingHost host;
  // The host is a local object, so the previous one must be back before the test returns.
  SystemHost* previous = SetSystemHost(&host);
  host.answer = mb::kIdYes;
  SetDefaultCaption("Q-Let 1.0");
  EXPECT_EQ(mb::kIdYes, ShowMessage(20, "Message|HotkeyCannotLoad%s", "Q-LHook.dll", 126));
  // The text is joined from LinesText1 and LinesText2 before the argument is put in, so "%s" works
  // in the second line.
  ShowMessage(48, "Message|Lines%s", "x");
  ClearDefaultCaption();
  ShowMessage(16, "Message|Foo%s");
  SetSystemHost(previous);
  // ASSERT ends the test here if a box is missing, before the indexing below.
  ASSERT_EQ(3u, host.boxes.size());
  EXPECT_EQ("Cannot load Q-LHook.dll (126)", host.boxes[0].text);
  EXPECT_EQ("Q-Let 1.0: hot key", host.boxes[0].title);
  EXPECT_EQ(20u, host.boxes[0].type);
  EXPECT_EQ("one\ntwo x", host.boxes[1].text);
  EXPECT_EQ("Q-Let 1.0", host.boxes[1].title);
  EXPECT_EQ(dir_ + "Q-Let.Ini [Message] FooText= not found", host.boxes[2].text);
  EXPECT_EQ("Message", host.boxes[2].title);
  // Message boxes never write their texts.
  EXPECT_EQ(std::string::npos, readAll(ini()).find("FooText"));
}

TEST_F(SettingsTest, MessageTitleFormatsWithTheDefaultCaption) {
  writeAll(ini(), "[Message]\r\nAboutTitle=About %s\r\n");
  SetDefaultCaption("Q-Let 1.0");
  EXPECT_EQ("About Q-Let 1.0", MessageTitle("About"));
  ClearDefaultCaption();
  EXPECT_EQ(dir_ + "Q-Let.Ini [Message] NoneTitle= not found", MessageTitle("None"));
}

TEST_F(SettingsTest, CachedSettingsReadOnceUntilCleared) {
  writeAll(ini(), "[Recognition]\r\nQIl1BySyntax=1\r\n");
  // Both are locals: their destructors take them off the process-wide list when the test ends.
  CachedSetting bySyntax("Recognition|QIl1BySyntax", 0);
  CachedSetting missing("Recognition|QMissing", 7);
  EXPECT_EQ(1, bySyntax.get());
  EXPECT_EQ(7, long(missing));
  // Replaces the file behind the cache, including the default 7 that the first read of QMissing
  // stored.
  writeAll(ini(), "[Recognition]\r\nQIl1BySyntax=2\r\nQMissing=8\r\n");
  EXPECT_EQ(1, bySyntax.get());
  bySyntax.clear();
  EXPECT_EQ(2, bySyntax.get());
  // Clearing one setting leaves the other with its kept value.
  EXPECT_EQ(7, missing.get());
  ClearCachedSettings();
  EXPECT_EQ(8, missing.get());
}

}  // namespace
}  // namespace qlet

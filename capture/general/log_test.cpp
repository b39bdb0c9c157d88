#include "capture/general/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/general/test_host.h"
#include "capture/general/scratch_settings_test.h"

namespace qlet {
namespace {

// The log is a text file: CR LF on Windows.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  std::erase(text, '\r');
  return text;
}

class LogTest : public testing::ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    host_.exe = dir_ + "Q-Let.exe";
    previous_ = SetSystemHost(&host_);
    for (LogChannel* channel : {&channels::look, &channels::proc, &channels::memory, &channels::qline,
                                &channels::windowRect, &channels::uninstall, &channels::sysMediaCall})
      channel->reset();
  }
  void TearDown() override {
    CloseLog();
    SetSystemHost(previous_);
    ScratchSettingsTest::TearDown();
  }
  void settings(const std::string& text) {
    std::ofstream out(dir_ + "Q-Let.Ini", std::ios::binary);
    out << text;
  }

  testing::TestHost host_;
  SystemHost* previous_ = nullptr;
};

TEST_F(LogTest, ChannelsShareLinesByTagAndContinueOpenLines) {
  settings(
      "[Log]\r\nMessage Look=fast\r\nMessage Proc=HARD\r\nQLine=Fast\r\nWindow "
      "Rect=Fast\r\nUninstall=Fast\r\n"
      "SysMedia::Call=Fast\r\n");
  channels::look.Print("a=%d", 1);
  channels::look.Put(" b");
  channels::proc.Put("p\n");
  channels::look.Put("c");
  channels::qline.Put("q\n");
  channels::windowRect.Put("w\n");
  channels::uninstall.Put("u\n");
  channels::sysMediaCall.Put("s\n");
  channels::memory.Put("never\n");  // Off by default
  CloseLog();
  EXPECT_EQ("LOOK   a=1 b\nPROC   p\nLOOK   c\nQLINE q\nWINRECT w\nuninstu\nSMCALL,s\n",
            readAll(dir_ + "Q-Let.Log"));
  EXPECT_EQ("Off", ReadString("Log|Memory Allocation"));  // the default is written
}

TEST_F(LogTest, AWordOutsideTheFourLevelsIsRewrittenAndLogsNothing) {
  settings("[Log]\r\nMessage Look=verbose\r\n");
  EXPECT_EQ(kLogOff, channels::look.level());
  channels::look.Put("x\n");
  EXPECT_EQ("Bad. Choose one of Off Summary Fast Hard", ReadString("Log|Message Look"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "Q-Let.Log"));
}

TEST_F(LogTest, DoOverwriteZeroAppends) {
  settings("[Log]\r\nMessage Look=Fast\r\nDoOverwrite=0\r\n");
  channels::look.Put("one\n");
  CloseLog();
  channels::look.Put("two\n");
  CloseLog();
  EXPECT_EQ("LOOK   one\nLOOK   two\n", readAll(dir_ + "Q-Let.Log"));
}

TEST_F(LogTest, TheTrapBreaksOnTheNamedLine) {
  settings("[Log]\r\nMessage Look=Fast\r\nTrap=LOOK  stop here\r\n");
  channels::look.Put("go on\n");
  EXPECT_EQ(0, host_.debuggerBreaks);
  channels::look.Put("stop here\nmore");
  EXPECT_EQ(1, host_.debuggerBreaks);
}

TEST_F(LogTest, AllocationCountsAndTheirSummary) {
  settings("[Log]\r\nMemory Allocation=Summary\r\n");
  const long allocations = AllocationCount(), releases = ReleaseCount();
  void* block = Allocate(16);
  EXPECT_EQ(allocations + 1, AllocationCount());
  EXPECT_THROW(Release(nullptr), AppError);
  try {
    Allocate(std::size_t(0xFFFFFFFFull));
    FAIL();
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(kNotEnoughMemory));
  }
  WriteAllocationSummary();  // one block still out
  EXPECT_EQ((std::vector<Sound>{Sound::Stop, Sound::Stop, Sound::Stop}), host_.sounds);
  Release(block);
  EXPECT_EQ(releases + 1, ReleaseCount());
  CloseLog();
  EXPECT_NE(std::string::npos, readAll(dir_ + "Q-Let.Log").find("MALLOC END, allocated "));
}

TEST_F(LogTest, BeepPatterns) {
  Beeps(" !*-?OX");
  EXPECT_EQ((std::vector<Sound>{Sound::Exclamation, Sound::Asterisk, Sound::SimpleBeep, Sound::Question,
                                Sound::Default, Sound::Stop}),
            host_.sounds);
  EXPECT_EQ(200u + 6 * 300u, host_.slept);
  EXPECT_THROW(Beeps("a"), AppError);
}

TEST(FileErrors, DecorationsByWhatIsKnown) {
  struct Row {
    const char* file;
    int line, column;
    const char* expected;
  } rows[] = {
      {"a.pat", 3, 4, "a.pat (3/4): File damaged"},
      {"a.pat", 3, 0, "a.pat (3): File damaged"},
      {"a.pat", 0, 4, "a.pat (column 4): File damaged"},
      {"a.pat", 0, 0, "a.pat: File damaged"},
      {"", 3, 4, "Line 3/4: File damaged"},
      {"", 3, 0, "Line 3: File damaged"},
      {"", 0, 4, "Column 4: File damaged"},
      {"", 0, 0, "File damaged"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.expected, DecorateFileError(file_error::kDamaged, row.file, row.line, row.column));
}

TEST(FileErrors, DeferredModeRaisesTheFirstErrorAtTheNextOperation) {
  FileErrors errors("db.pat", true);
  errors.Raise(file_error::kTooShort, 2);
  errors.Raise(file_error::kDamaged);
  try {
    errors.Check();
    FAIL();
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(file_error::kTooShort));
    EXPECT_EQ("db.pat (2): File is too short", error.text());
  }
  EXPECT_NO_THROW(errors.Check());
  FileErrors direct("x.txt");
  EXPECT_THROW(direct.Raise(file_error::kNotFound), AppError);
}

}  // namespace
}  // namespace qlet

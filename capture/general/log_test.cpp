/*
 * Runs the log against a scratch settings file and a test host, then compares the file's text, the
 * rewritten settings and the sounds and debugger breaks the host recorded. Channels cache their
 * level, so the fixture resets the ones used here before each test, and each test writes its
 * settings before it logs. The last two tests cover allocation counting and beep patterns.
 */
#include "capture/general/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "capture/general/allocation.h"
#include "capture/general/app_error.h"
#include "capture/general/beeps.h"
#include "capture/general/general_channels.h"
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

// Channels of made-up layers: the mechanism does not depend on whose channels they are.
LogChannel look("Message Look", "LOOK   "), proc("Message Proc", "PROC   "), qline("QLine", "QLINE "),
    windowRect("Window Rect", "WINRECT "), uninstall("Uninstall", "uninst");

class LogTest : public testing::ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    // LogPath builds on this path, so the log lands in the scratch folder.
    host_.exe = dir_ + "Q-Let.exe";
    previous_ = SetSystemHost(&host_);
    for (LogChannel* channel : {&look, &proc, &channels::memory, &qline, &windowRect, &uninstall, &channels::sysMediaCall})
      channel->reset();
  }
  void TearDown() override {
    // Drops the open file, so the next test's first write opens the log of its own folder.
    CloseLog();
    SetSystemHost(previous_);
    ScratchSettingsTest::TearDown();
  }
  // Replaces the whole file. Call it before a channel's first level() in the test, since the level
  // is read once and kept.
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
  look.Print("a=%d", 1);
  look.Put(" b");
  // LOOK still has "a=1 b" open, so a line feed goes in ahead of PROC.
  proc.Put("p\n");
  look.Put("c");
  qline.Put("q\n");
  windowRect.Put("w\n");
  uninstall.Put("u\n");
  channels::sysMediaCall.Put("s\n");
  channels::memory.Put("never\n");  // Off by default
  CloseLog();
  EXPECT_EQ("LOOK   a=1 b\nPROC   p\nLOOK   c\nQLINE q\nWINRECT w\nuninstu\nSMCALL,s\n",
            readAll(dir_ + "Q-Let.Log"));
  EXPECT_EQ("Off", ReadString("Log|Memory Allocation"));  // the default is written
}

TEST_F(LogTest, AWordOutsideTheFourLevelsIsRewrittenAndLogsNothing) {
  settings("[Log]\r\nMessage Look=verbose\r\n");
  // Reading the level is what rewrites the entry.
  EXPECT_EQ(kLogOff, look.level());
  look.Put("x\n");
  EXPECT_EQ("Bad. Choose one of Off Summary Fast Hard", ReadString("Log|Message Look"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "Q-Let.Log"));
}

TEST_F(LogTest, DoOverwriteZeroAppends) {
  settings("[Log]\r\nMessage Look=Fast\r\nDoOverwrite=0\r\n");
  look.Put("one\n");
  CloseLog();
  // CloseLog dropped the state, so this write opens the file again and reads DoOverwrite anew.
  look.Put("two\n");
  CloseLog();
  EXPECT_EQ("LOOK   one\nLOOK   two\n", readAll(dir_ + "Q-Let.Log"));
}

TEST_F(LogTest, TheTrapBreaksOnTheNamedLine) {
  // The channel's tag is padded and two blanks follow LOOK here; neither matters in the
  // comparison.
  settings("[Log]\r\nMessage Look=Fast\r\nTrap=LOOK  stop here\r\n");
  look.Put("go on\n");
  EXPECT_EQ(0, host_.debuggerBreaks);
  // Just the text up to the line feed is compared, so "more" does not prevent the break.
  look.Put("stop here\nmore");
  EXPECT_EQ(1, host_.debuggerBreaks);
}

TEST_F(LogTest, AllocationCountsAndTheirSummary) {
  settings("[Log]\r\nMemory Allocation=Summary\r\n");
  // The counters are not reset here, so the checks are relative to these values.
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
  // One more, not two: the refused Release(nullptr) was not counted.
  EXPECT_EQ(releases + 1, ReleaseCount());
  CloseLog();
  EXPECT_NE(std::string::npos, readAll(dir_ + "Q-Let.Log").find("MALLOC END, allocated "));
}

TEST_F(LogTest, BeepPatterns) {
  Beeps(" !*-?OX");
  EXPECT_EQ((std::vector<Sound>{Sound::Exclamation, Sound::Asterisk, Sound::SimpleBeep, Sound::Question,
                                Sound::Default, Sound::Stop}),
            host_.sounds);
  // The leading blank makes no sound but adds a pause of 200; the six sounds take 300 each, 2000
  // in all.
  EXPECT_EQ(200u + 6 * 300u, host_.slept);
  EXPECT_THROW(Beeps("a"), AppError);
}

}  // namespace
}  // namespace qlet

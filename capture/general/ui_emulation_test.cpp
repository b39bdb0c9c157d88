/*
 * Tests the emulation end to end: each test writes a settings file with a script, restarts the
 * emulation and raises events or runs steps, while a fake host collects the boxes that get
 * through. The emulation state and the installed host are process-wide, so the fixture resets both
 * after each test.
 */
#include "capture/general/ui_emulation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "capture/general/app_error.h"
#include "capture/general/general_channels.h"
#include "capture/general/settings.h"
#include "capture/general/test_host.h"
#include "capture/general/scratch_settings_test.h"

namespace qlet {
namespace {

class EmulationTest : public testing::ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    host_.exe = dir_ + "Q-Let.exe";
    previous_ = SetSystemHost(&host_);
  }
  void TearDown() override {
    CloseLog();
    channels::emulation.reset();
    // previous_ is null if the headless host was in place, and null brings it back.
    SetSystemHost(previous_);
    ScratchSettingsTest::TearDown();
    ResetEmulation();
  }
  void script(const std::string& text) {
    std::ofstream(dir_ + "Q-Let.Ini", std::ios::binary) << text;
    // The emulation reads its entry once, so a newly written file takes effect only through this
    // reset.
    ResetEmulation();
  }

  testing::TestHost host_;
  SystemHost* previous_ = nullptr;
};

TEST_F(EmulationTest, ActiveStepsAnswerBoxesAndPassiveStepsRunHandlers) {
  script(
      "[Emu]\r\nEntry=Run1\r\n[Run1]\r\n1C=Active\r\n1Match=MESBOX <14> <Delete?\\nSure>\r\n1Arg=6\r\n"
      "2C=Nop\r\n3C=Passive\r\n3Id=PRESS\r\n3Arg=F9\r\n4C=Active\r\n4Match=POPUP\r\n4Arg=1201\r\n4Id=\r\n");
  std::vector<std::string> pressed;
  RegisterEmulationHandler("PRESS", [&](std::string_view arg) { pressed.emplace_back(arg); });
  // 20 is 0x14, Yes/No with the hand icon, hence <14> in the script, and the answer 6 is kIdYes.
  EXPECT_EQ(6, EmulatedMessageBox(20, "Delete?\nSure", "Q"));
  // Step 3 waits for the next event: the box took step 1 only.
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(1201, EmulatedEvent("POPUP", [] { return 0; }));
  EXPECT_EQ(std::vector<std::string>{"F9"}, pressed);
  EXPECT_TRUE(host_.boxes.empty());
  // The script is over: boxes show again.
  host_.answers = {mb::kIdNo};
  EXPECT_EQ(mb::kIdNo, EmulatedMessageBox(20, "Again?", "Q"));
  EXPECT_EQ(1u, host_.boxes.size());
}

TEST_F(EmulationTest, RepeatRunsTheFollowingSteps) {
  script("[Emu]\r\nEntry=Loop\r\n[Loop]\r\n1C=Repeat\r\n1Arg=3\r\n2C=Active\r\n2Match=HOTKEY\r\n2Arg=7\r\n");
  // Step 2 answers three times through the single Repeat; the fourth event finds the script over
  // and gets the real -1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(7, EmulatedEvent("HOTKEY", [] { return -1; }));
  EXPECT_EQ(-1, EmulatedEvent("HOTKEY", [] { return -1; }));
}

TEST_F(EmulationTest, ScriptedAnswersStandInOnlyWhenTheirStepIsDue) {
  script(
      "[Emu]\r\nEntry=Run1\r\n[Run1]\r\n1C=Active\r\n1Match=POPUP\r\n1Arg=12\r\n"
      "2C=Active\r\n2Match=MESSAGE\r\n2Arg=#32770,111,1,0\r\n");
  // Before its step the loops take real messages, and the popup's step stays due.
  EXPECT_EQ(std::nullopt, ScriptedAnswer("MESSAGE"));
  EXPECT_EQ(12, EmulatedEvent("POPUP", [] { return 0; }));
  EXPECT_EQ(std::optional<std::string>("#32770,111,1,0"), ScriptedAnswer("MESSAGE"));
  EXPECT_EQ(std::nullopt, ScriptedAnswer("MESSAGE"));
}

TEST_F(EmulationTest, AnEventOtherThanTheScriptsIsAnInternalError) {
  script("[Emu]\r\nEntry=S\r\n[S]\r\n1C=Active\r\n1Match=POPUP\r\n1Arg=1\r\n");
  // The failed assertion arrives as an AppError, and the real interaction is not run.
  EXPECT_THROW(EmulatedEvent("HOTKEY", [] { return 0; }), AppError);
}

TEST_F(EmulationTest, NoScriptAndRecording) {
  // Off as the first step leaves the emulation inactive, so the box reaches the host, yet the
  // event is still recorded.
  script("[Emu]\r\nEntry=S\r\n[S]\r\n1C=Off\r\n[Log]\r\nEmuRecord=1\r\nEmulation log=Fast\r\n");
  host_.answers = {mb::kIdOk};
  EXPECT_EQ(mb::kIdOk, EmulatedMessageBox(48, "Hello", "Q"));
  EXPECT_EQ(1u, host_.boxes.size());
  CloseLog();
  std::ifstream in(dir_ + "Q-Let.Log", std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_EQ("UIMU   MESBOX <30> <Hello> 1", line);
}

TEST_F(EmulationTest, BuiltInPassiveHandlersAreInternalErrors) {
  script("[Emu]\r\nEntry=S\r\n[S]\r\n1C=Passive\r\n1Id=HOTKEY\r\n");
  try {
    RunPassiveSteps();
    FAIL();
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(kNotImplemented));
  }
}

}  // namespace
}  // namespace qlet

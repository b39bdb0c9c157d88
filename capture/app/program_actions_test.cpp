/*
 * Checks the Control action and the labels from AnnouncementLabel without starting the program.
 * The Control test passes a sink that records command codes in a vector, so it can see between
 * Prepare and Execute whether a command has gone out. The label test works on the returned strings
 * and on the error raised for a field that is too wide.
 */
#include "capture/app/program_actions.h"

#include <gtest/gtest.h>

#include "capture/app/commands.h"
#include "capture/general/expect_assertion.h"

namespace qlet::app {
namespace {

TEST(ProgramActions, ControlSelectsAgainOrIssuesItsCommandAfterTheSelection) {
  std::vector<int> issued;
  auto control = MakeControlAction([&issued](int code) { issued.push_back(code); });
  struct Case {
    const char* argument;
    bool again;
    int command;  // 0: none
  } cases[] = {{"SReselect", true, 0},   {"SCancel", false, 0},     {"SVisitTheWeb", false, 100},
               {"SFAQOnTheWeb", false, 102}, {"SWriteEMail", false, 104}, {"SVoteForFuture", false, 108},
               {"SHelp", false, 107},    {"SProperties", false, CmdProperties}};
  for (const Case& c : cases) {
    Capture capture;
    // One action and one vector serve all the cases, so codes from the previous case must go
    // first.
    issued.clear();
    control->Prepare(capture, c.argument);
    EXPECT_TRUE(issued.empty()) << c.argument << ": a command while the selection is on screen";
    EXPECT_EQ(capture.selectAgain, c.again) << c.argument;
    control->Execute(capture, c.argument);
    EXPECT_EQ(issued, c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.argument;
    EXPECT_FALSE(control->CountsAsUse(c.argument));
  }
  Capture capture;
  EXPECT_ASSERTION(control->Prepare(capture, "SOther"));
}

TEST(ProgramActions, AnnouncementLabelsShowTheTextShortened) {
  EXPECT_EQ(AnnouncementLabel("Translate \"%s\"", "word"), "+Translate \"word\"");
  // The first character carries the state: '+' for an enabled item, '.' for a greyed one.
  EXPECT_EQ(AnnouncementLabel("Translate %s", ""), ".Translate ");
  EXPECT_EQ(AnnouncementLabel("%s", std::string(29, 'a')), "+" + std::string(29, 'a'));
  EXPECT_EQ(AnnouncementLabel("%s", std::string(30, 'b')), "+" + std::string(28, 'b') + "...");
  // The widest field still accepted: 1024 characters of padded text plus the leading '+' make
  // 1025.
  EXPECT_EQ(AnnouncementLabel("%1024s", "w").size(), 1025u);
  try {
    AnnouncementLabel("Translate %2222222s", "word");
    ADD_FAILURE() << "no error";
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(kBadAnnouncementLabel));
    EXPECT_EQ(error.text(), "Incorrect menu item label Translate %2222222s - field wider than 1024");
  }
}

}  // namespace
}  // namespace qlet::app

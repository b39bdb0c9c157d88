/*
 * Drives raises, frames and the report step against a test host that records message boxes and a
 * hand-off that records mails and URLs. The end of the process arrives as a ProcessEnded
 * exception, so a test can check the exit code and then the boxes. The host supplies two return
 * addresses without usable symbols, which is why the expected traces read "0x00401234 <?>".
 */
#include "capture/general/error_frame.h"

#include <gtest/gtest.h>

#include "capture/general/handoff.h"
#include "capture/general/settings.h"
#include "capture/general/scratch_handoff_test.h"

namespace qlet {
namespace {

using testing::ProcessEnded;
using testing::RecordingHandOff;
using testing::TestHost;

constexpr char kCannotLoad[] = "Cannot load hotkey DLL %s";

using ErrorTest = testing::ScratchHandOffTest;

TEST_F(ErrorTest, FramesCatchOnceAndRethrowOutward) {
  ErrorFrame outer;
  bool innerHandled = false;
  // Rethrow leaves the inner handler by a throw, so the outer Try returns false although the inner
  // frame had caught the error.
  const bool ran = outer.Try([&] {
    ErrorFrame inner;
    if (!inner.Try([] { Raise(kCannotLoad, "Q-LHook.dll"); })) {
      EXPECT_TRUE(inner.Caught());
      EXPECT_FALSE(inner.Caught());
      EXPECT_TRUE(inner.error().is(kCannotLoad));
      EXPECT_EQ("Cannot load hotkey DLL Q-LHook.dll", inner.error().text());
      innerHandled = true;
      inner.Rethrow();
    }
  });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(innerHandled);
  EXPECT_TRUE(outer.Caught());
  EXPECT_TRUE(outer.error().is(kCannotLoad));
  EXPECT_EQ("Cannot load hotkey DLL Q-LHook.dll", outer.error().text());
  EXPECT_EQ(0, RaiseNesting());
  EXPECT_TRUE(host_.boxes.empty());  // plain errors have no prompt
}

TEST_F(ErrorTest, TheOutermostFrameShowsTheErrorAndEndsTheProcess) {
  OutermostFrame outermost;
  try {
    // The outermost frame is the only one open, so RaiseError itself shows the box and ends the
    // process; the catch in Run is not needed.
    outermost.Run([]() -> int { Raise("File not found"); });
    FAIL() << "the process went on";
  } catch (const ProcessEnded& end) {
    EXPECT_EQ(1, end.code);
  }
  ASSERT_EQ(1u, host_.boxes.size());
  EXPECT_EQ("File not found", host_.boxes[0].text);
  EXPECT_EQ("Q-Let.exe error", host_.boxes[0].title);
  EXPECT_EQ(mb::kIconError, host_.boxes[0].type);
}

TEST_F(ErrorTest, AssertionsPromptWithTraceAndReportOnce) {
  WriteString("Internet|MHome", "support@example.com");
  WriteString("Report|LogDump", "1");
  // Both rounds prompt, but only the first sends: it writes the counter as 1, the second raises it
  // to 2.
  for (int round = 0; round < 2; ++round) {
    ErrorFrame frame;
    EXPECT_FALSE(frame.Try([] { Assert("/src/capture/general/settings.cpp", 120); }));
    EXPECT_TRUE(frame.error().is(kAssertionFailed));
  }
  ASSERT_EQ(2u, host_.boxes.size());
  EXPECT_EQ(
      "Internal error. Trap to the debugger?\n\nAssertion failed at 'general/settings.cpp' line 120\n"
      "\r\n0x00401234 <?>\r\n0x00405678 <?>",
      host_.boxes[0].text);
  EXPECT_EQ("Q-Let.exe error", host_.boxes[0].title);
  EXPECT_EQ(mb::kYesNo | mb::kIconHand, host_.boxes[0].type);
  // No MAPI: one mailto hand-off with the subject, the second time counted instead.
  ASSERT_EQ(1u, handOff_.urls.size());
  EXPECT_EQ("mailto:support@example.com?subject=Asserted at general/settings.cpp 120:0x00401234:0x00405678",
            handOff_.urls[0]);
  EXPECT_EQ(2, ReadInt("?Report|Asserted at general/settings.cpp 120:0x00401234:0x00405678", 0));
}

TEST_F(ErrorTest, AnAssertionWithAUserTextShowsOnlyThatText) {
  WriteString("Assert|120 general/settings.cpp", "Please reinstall Q-Let.");
  ErrorFrame frame;
  // The path differs from the stored key in case, slashes and leading folders; it must still be
  // reduced to "120 general/settings.cpp".
  EXPECT_FALSE(frame.Try([] { Assert("C:\\src\\capture\\General\\Settings.cpp", 120); }));
  ASSERT_EQ(1u, host_.boxes.size());
  EXPECT_EQ("Please reinstall Q-Let.", host_.boxes[0].text);
  EXPECT_EQ("Error", host_.boxes[0].title);
  EXPECT_TRUE(handOff_.urls.empty());
}

TEST_F(ErrorTest, YesAtTheTrapPromptBreaksIntoTheDebugger) {
  host_.answers = {mb::kIdYes};
  ErrorFrame frame;
  // The debugger break returns here, and the error then goes on to the frame as usual.
  frame.Try([] { Check("a/b/c.cpp", 5); });
  EXPECT_EQ(1, host_.debuggerBreaks);
  EXPECT_TRUE(handOff_.urls.empty());  // checks are not reported
}

TEST_F(ErrorTest, MapiReportsCarrySubjectAndBody) {
  WriteString("Internet|MHome", "support@example.com");
  // This entry makes mail available, so the report goes through SendMail with its body instead of
  // a mailto URL.
  WriteString("|" + dir_ + "win.ini|MAIL|MAPI", "1");
  ErrorFrame frame;
  frame.Try([] { RaiseSignal("Abnormal termination (SIGABRT)"); });
  ASSERT_EQ(1u, handOff_.mails.size());
  EXPECT_EQ("support@example.com", handOff_.mails[0].to);
  EXPECT_EQ("Signalled Abnormal termination (SIGABRT):0x00401234:0x00405678", handOff_.mails[0].subject);
  // The blank line comes from two line ends in a row: one closes the heading, the other is the
  // separator in front of the first trace entry.
  EXPECT_EQ("Aborted by signal 'Abnormal termination (SIGABRT)'\r\n\r\n0x00401234 <?>\r\n0x00405678 <?>",
            handOff_.mails[0].body);
  EXPECT_TRUE(handOff_.mails[0].dialog);
}

TEST_F(ErrorTest, AnErrorWhileReportingIsNestedAndEndsTheProcess) {
  ErrorFrame outer;
  // This error is finished but still held by outer, which puts it into the joined text later.
  outer.Try([] { Raise("First problem"); });
  // The trap prompt of a check raises again: the errors still held are joined.
  host_.onNextBox = [] { Raise("Second problem"); };
  try {
    Check("x/y.cpp", 1);
    FAIL() << "the process went on";
  } catch (const ProcessEnded& end) {
    EXPECT_EQ(3, end.code);
  }
  ASSERT_EQ(2u, host_.boxes.size());
  // The check was in flight, so it comes first, then the held error, then the new one.
  EXPECT_EQ(std::string(kNestedError) +
                "\n\n>>>>>\n\nInternal error. Trap to the debugger?\n\nCheck failed at 'x/y.cpp' line 1\n"
                "\n\n>>>>>\n\nFirst problem\n\n>>>>>\n\nSecond problem",
            host_.boxes[1].text);
  // The counter is reset before the host ends the process; otherwise the next test would begin as
  // a nested raise.
  EXPECT_EQ(0, RaiseNesting());
}

TEST_F(ErrorTest, ThirdNestedErrorShowsTheTripleText) {
  // The first box raises at level 1, and the box of that nested error raises at level 2. The
  // second step is installed before Raise, which does not return. That makes three boxes: the
  // check, the joined text and the triple text.
  host_.onNextBox = [this] {
    host_.onNextBox = [] { Raise("Third"); };
    Raise("Second");
  };
  try {
    Check("x/y.cpp", 1);
    FAIL() << "the process went on";
  } catch (const ProcessEnded&) {
  }
  ASSERT_EQ(3u, host_.boxes.size());
  EXPECT_EQ(kTripleNested, host_.boxes[2].text);
}

}  // namespace
}  // namespace qlet

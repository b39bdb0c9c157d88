/*
 * Pins the fault texts as exact strings, then runs a whole fault report against a TestHost, where
 * the end of the process arrives as a thrown testing::ProcessEnded that the test can catch. The
 * second test also follows end guards through the report, checking their order and that none runs
 * twice.
 */
#include "capture/general/faults.h"

#include <gtest/gtest.h>

#include <csignal>

#include "capture/general/end_guard.h"
#include "capture/general/test_host.h"

namespace qlet {
namespace {

TEST(Faults, SignalAndExceptionNames) {
  EXPECT_EQ("FPU error (SIGFPE)", SignalName(SIGFPE));
  EXPECT_EQ("Illegal storage access (SIGSEGV)", SignalName(SIGSEGV));
  EXPECT_EQ("Abnormal termination (SIGABRT)", SignalName(SIGABRT));
  EXPECT_EQ("Termination request (SIGTERM)", SignalName(SIGTERM));
  EXPECT_EQ("Unknown signal", SignalName(12345));
  EXPECT_EQ("Integer divide by 0", ExceptionName(0xC0000094, 0, false, 0));
  EXPECT_EQ("Attempt to write at 0x00001234", ExceptionName(0xC0000005, 2, true, 0x1234));
  EXPECT_EQ("Attempt to read at 0x00000010", ExceptionName(0xC0000005, 2, false, 0x10));
  // With one parameter the write flag and the address are ignored.
  EXPECT_EQ("Access violation", ExceptionName(0xC0000005, 1, true, 0x10));
  EXPECT_EQ("unknown 3221225473", ExceptionName(0xC0000001, 0, false, 0));
  EXPECT_TRUE(PassesThrough(0x80000003));
  EXPECT_TRUE(PassesThrough(0xC0000027));
  EXPECT_FALSE(PassesThrough(0xC0000005));
}

TEST(Faults, AFaultIsPromptedAndEndsTheProcess) {
  testing::TestHost host;
  SystemHost* previous = SetSystemHost(&host);
  // The desktop changes of the moment are undone before the end, newest first, once.
  std::string undone;
  {
    EndGuard older([&] { undone += "older "; });
    EndGuard newer([&] { undone += "newer "; });
    try {
      ReportAccessFaultAndEnd("Integer divide by 0", 0x401000);
      ADD_FAILURE() << "the process went on";
    } catch (const testing::ProcessEnded& end) {
      EXPECT_EQ(4, end.code);
    }
    // Checked while both guards are still in scope, so the report itself ran them; the check after
    // the block shows that their destructors add nothing.
    EXPECT_EQ(undone, "newer older ");
  }
  EXPECT_EQ(undone, "newer older ");
  {
    EndGuard scoped([&] { undone += "scoped "; });
  }
  RunEndGuards();
  EXPECT_EQ(undone, "newer older ") << "a guard that went out of scope ran";
  // Restored before the ASSERT, which leaves the test on failure while `host` is about to be
  // destroyed.
  SetSystemHost(previous);
  ASSERT_EQ(1u, host.boxes.size());
  EXPECT_EQ(
      0u,
      host.boxes[0].text.find(
          "Internal error. Trap to the debugger?\n\nGeneral Protection Fault 'Integer divide by 0' occured "
          "at 0x00401000\n"));
}

}  // namespace
}  // namespace qlet

// The platform's system host: what can be checked without a user.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "capture/general/error_frame.h"

#ifdef _WIN32
#include "capture/platform/win32/system_host_win32.h"
using PlatformHost = qlet::Win32SystemHost;
constexpr char kSystemVersion[] = R"(Windows (NT|2000|XP|Vista|7|8|8\.1|10|11) \d+\.\d\d build \d+ .*)";
#else
#include "capture/platform/posix/system_host_posix.h"
using PlatformHost = qlet::PosixSystemHost;
constexpr char kSystemVersion[] = R"(Linux \d+\.\d+\S*)";
#endif

namespace qlet {
namespace {

TEST(PlatformSystemHost, ExecutableClockAndTrace) {
  PlatformHost host;
  const std::string path = host.executablePath();
  EXPECT_NE(std::string::npos, path.find("platform_system_test")) << path;
  const std::uint32_t start = host.milliseconds();
  host.sleep(30);
  const std::uint32_t elapsed = host.milliseconds() - start;
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 5000u);
  const auto addresses = host.returnAddresses(31);
  EXPECT_FALSE(addresses.empty());
  EXPECT_LE(addresses.size(), 31u);
}

TEST(PlatformSystemHost, SystemVersionNamesTheSystemAndItsVersion) {
  PlatformHost host;
  const std::string version = host.systemVersion();
  EXPECT_TRUE(std::regex_match(version, std::regex(kSystemVersion))) << version;
}

// A function the trace must name: never inlined, and work after the trace so that the call
// is no tail call.
[[gnu::noinline]] std::string traceProbeInKnownFunction(unsigned flags) {
  std::string trace = BackTrace(flags, ":");
  trace += ":end";
  return trace;
}

// The build writes the test's own symbol file beside it: a trace names the functions it went
// through, wherever the loader put the image.
TEST(PlatformSystemHost, TraceNamesTheFunctionsOfItsFrames) {
  PlatformHost host;
  SystemHost* previous = SetSystemHost(&host);
  ReloadTraceSymbols();
  const std::string names = traceProbeInKnownFunction(kTraceFunction);
  const std::string full = traceProbeInKnownFunction(255);
  SetSystemHost(previous);
  ReloadTraceSymbols();
  EXPECT_EQ(0u, names.find(":qlet::(anonymous namespace)::traceProbeInKnownFunction:")) << names;
  // The test body that called the probe is named too: the walk went past the first frame.
  EXPECT_NE(std::string::npos, names.find("TraceNamesTheFunctionsOfItsFrames")) << names;
  // Address, module and name.
  EXPECT_EQ(0u, full.find(":0x")) << full;
  EXPECT_NE(std::string::npos, full.find(" platform_system_test")) << full;
  EXPECT_NE(std::string::npos, full.find("traceProbeInKnownFunction")) << full;
  // The source line of the call in the probe (the build lists the program's calls with their
  // lines from the debug information).
  EXPECT_NE(std::string::npos, full.find("traceProbeInKnownFunction line platform/system_host_test.cpp:")) << full;
}

#ifndef _WIN32
TEST(PlatformSystemHost, ProgramsStartWithoutAShell) {
  // The argument reaches the program as one word: no shell splits or interprets it.
  EXPECT_EQ(0, RunProgram({"test", "a; false", "=", "a; false"}));
  EXPECT_EQ(1, RunProgram({"test", "$(echo x)", "=", "x"}));
  EXPECT_EQ(-1, RunProgram({"qlet-no-such-program"}));
}
#endif

}  // namespace
}  // namespace qlet

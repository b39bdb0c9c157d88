/*
 * Runs two nested timers on a clock moved by hand and looks for exact lines in the report. The
 * channel level comes from a scratch settings file, because StartTiming refuses to run below
 * Summary.
 */
#include "capture/general/perf_timer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "capture/general/general_channels.h"
#include "capture/general/settings.h"
#include "capture/general/test_host.h"
#include "capture/platform/profile_store_cases.h"

namespace qlet {
namespace {

// A clock that moves only when told.
class ClockHost : public testing::TestHost {
 public:
  std::uint32_t now = 1000;
  std::uint32_t milliseconds() override { return now; }
};

TEST(PerfTimer, ReportOfNestedTimers) {
  store_cases::PortableFixture fixture;
  fixture.reset();
  const StoreSnapshot saved = SaveStoreState();
  SetProfileBackend(&fixture.backend());
  PushBase("|" + fixture.directory() + "Q-Let.Ini|%s");
  std::ofstream(fixture.directory() + "Q-Let.Ini", std::ios::binary) << "[Log]\r\nTiming=Summary\r\n";
  ClockHost host;
  SystemHost* previous = SetSystemHost(&host);
  // An earlier test may have left a cached level; this makes StartTiming read Summary from the
  // file.
  channels::timing.reset();

  PerfTimer build("Build"), render("Render");
  ASSERT_TRUE(StartTiming());
  build.Start();
  // Build runs from 1000 to 1020 with Render inside it twice for 5, so Build gets 20 and Render
  // 10; the last 2 belong to Main alone, which ends at 22.
  host.now += 10;
  render.Start();
  host.now += 5;
  render.Stop();
  render.Start();
  host.now += 5;
  render.Stop();
  build.Stop();
  host.now += 2;
  const std::string report = TimingReport();
  EXPECT_NE(std::string::npos, report.find("SELFCONSUME 0 msec / 100000 = 0.000 msec\n")) << report;
  EXPECT_NE(std::string::npos, report.find("Render 10 msec / 2 = 5.000 msec\n")) << report;
  EXPECT_NE(std::string::npos, report.find("Build 20 msec / 1 = 20.000 msec\n")) << report;
  EXPECT_NE(std::string::npos, report.find("Main 22 msec / 1 = 22.000 msec\n")) << report;
  // Nested timers are counted inside their parents, so the sum exceeds the total.
  EXPECT_NE(std::string::npos,
            report.find("TOTAL 22 msec ~= sum 30 msec + 0 self consume; incorrect timimg\n"))
      << report;

  SetSystemHost(previous);
  RestoreStoreState(saved);
  // Keeps Summary from staying cached for later tests.
  channels::timing.reset();
}

}  // namespace
}  // namespace qlet

/*
 * Measures named stretches of a run and prints them as a table. Timers link themselves into one
 * global list when constructed; StartTiming resets that list, may measure what a start/stop pair
 * costs, and starts Main last. TimingReport stops Main, takes the measured cost off each timer and
 * compares the sum of the others with Main's time.
 */
#include "capture/general/perf_timer.h"

#include "capture/general/format.h"
#include "capture/general/general_channels.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"

namespace qlet {
namespace {

// Constant initialization lets timers with static storage in other files register whatever order
// their constructors run in.
constinit PerfTimer* gTimers = nullptr;
constinit long gSelfMilliseconds = 0;  // measured cost of kSelfPairs start/stop pairs
constexpr long kSelfPairs = 100000;

}  // namespace

PerfTimer::PerfTimer(const char* name) : name_(name), next_(gTimers) {
  gTimers = this;
}

PerfTimer::~PerfTimer() {
  for (PerfTimer** link = &gTimers; *link; link = &(*link)->next_)
    if (*link == this) {
      *link = next_;
      break;
    }
}

void PerfTimer::startTimed() {
  ++starts_;
  // Only the outermost Start stamps the clock, so a timer entered again while it runs does not
  // count the inner time twice.
  if (depth_++ == 0) startedAt_ = Host().milliseconds();
}

void PerfTimer::stopTimed() {
  // Catches a Stop whose Start came before timing began or before Reset.
  if (depth_ == 0) return;
  if (--depth_ == 0) milliseconds_ += long(Host().milliseconds() - startedAt_);
  ++count_;
}

void PerfTimer::Reset() {
  milliseconds_ = count_ = starts_ = 0;
  depth_ = 0;
}

PerfTimer& MainTimer() {
  static PerfTimer main("Main");
  return main;
}

bool StartTiming() {
  PerfTimer::timing_ = channels::timing.level() >= kLogSummary;
  if (!PerfTimer::timing_) return false;
  Host().sleep(unsigned(ReadInt("Log|PerfStartSleepMsecs", 0)));
  MainTimer();
  for (PerfTimer* timer = gTimers; timer; timer = timer->next_) timer->Reset();
  gSelfMilliseconds = 0;
  if (ReadInt("Log|PerfMeasureSelfConsume", 0) != 0) {
    // Lives in this block alone; its destructor takes it off the list, so it gets no line in the
    // report.
    PerfTimer probe("SELFCONSUME");
    const std::uint32_t begin = Host().milliseconds();
    for (long i = 0; i < kSelfPairs; ++i) {
      probe.Start();
      probe.Stop();
    }
    gSelfMilliseconds = long(Host().milliseconds() - begin);
  }
  MainTimer().Start();
  return true;
}

std::string TimingReport() {
  if (!PerfTimer::timing_) return {};
  PerfTimer& main = MainTimer();
  main.Stop();
  const double perPair = double(gSelfMilliseconds) / double(kSelfPairs);
  std::string report =
      Format("SELFCONSUME %ld msec / %ld = %.3lf msec\n", gSelfMilliseconds, kSelfPairs, perPair);
  long sum = 0, selfConsume = 0;
  for (PerfTimer* timer = gTimers; timer; timer = timer->next_) {
    // Rounded to the nearest: 0.002 msec a pair times 900 stops is 1.8, so 2 msec are taken off.
    const long self = long(perPair * double(timer->count_) + 0.5);
    const long net = timer->milliseconds_ - self;
    report += Format("%s %ld msec / %ld", timer->name_, net, timer->count_);
    if (timer->count_) report += Format(" = %.3lf msec", double(net) / double(timer->count_));
    if (timer->depth_ > 0 || timer->starts_ != timer->count_)
      report += Format("; -OUT- %ld msec / %ld\n", long(Host().milliseconds() - timer->startedAt_),
                       timer->starts_ - timer->count_);
    else
      report += "\n";
    if (timer != &main) {
      sum += net;
      selfConsume += self;
    }
  }
  // Net plus self gives back a timer's raw time, so the two sides agree only if the other timers'
  // raw times add up to Main's.
  const long total = main.milliseconds_;
  report += Format("TOTAL %ld msec ~= sum %ld msec + %ld self consume%s\n", total, sum, selfConsume,
                   total == sum + selfConsume ? "" : "; incorrect timimg");
  return report;
}

void WriteTimingReport() {
  const std::string report = TimingReport();
  if (!report.empty()) WriteLog(channels::timing, report);
}

}  // namespace qlet

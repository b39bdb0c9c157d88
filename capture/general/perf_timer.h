#pragma once

// Named performance timers, nested as a stack under the root timer "Main". They run only
// when the "Timing" channel is at Summary or above (StartTiming), on the host's millisecond
// clock. Single-threaded; timers register themselves and must outlive the report.
#include <cstdint>
#include <string>

namespace qlet {

class PerfTimer {
 public:
  explicit PerfTimer(const char* name);
  ~PerfTimer();
  PerfTimer(const PerfTimer&) = delete;
  PerfTimer& operator=(const PerfTimer&) = delete;

  // Nothing but a test of one flag while timing does not run.
  void Start() {
    if (timing_) startTimed();
  }
  void Stop() {
    if (timing_) stopTimed();
  }
  void Reset();

  const char* name() const { return name_; }
  long milliseconds() const { return milliseconds_; }
  long count() const { return count_; }
  bool running() const { return depth_ > 0; }

 private:
  friend std::string TimingReport();
  friend bool StartTiming();
  void startTimed();
  void stopTimed();

  static inline constinit bool timing_ = false;  // set by StartTiming
  const char* name_;
  long milliseconds_ = 0;
  long count_ = 0;
  long starts_ = 0;
  int depth_ = 0;
  std::uint32_t startedAt_ = 0;
  PerfTimer* next_ = nullptr;
};

// Times one scope, also when an error leaves it.
class ScopedPerfTimer {
 public:
  explicit ScopedPerfTimer(PerfTimer& timer) : timer_(timer) { timer_.Start(); }
  ~ScopedPerfTimer() { timer_.Stop(); }
  ScopedPerfTimer(const ScopedPerfTimer&) = delete;
  ScopedPerfTimer& operator=(const ScopedPerfTimer&) = delete;

 private:
  PerfTimer& timer_;
};

// Starts a timed run: when "Timing" is at Summary or above, sleeps "Log|PerfStartSleepMsecs",
// resets every timer, measures the cost of 100,000 start/stop pairs if
// "Log|PerfMeasureSelfConsume" is non-zero, and starts "Main". Returns whether timing runs.
bool StartTiming();
// The report of every timer (Main stopped first); empty when timing does not run.
std::string TimingReport();
// Writes the report to the "Timing" channel.
void WriteTimingReport();
PerfTimer& MainTimer();

}  // namespace qlet

/*
 * Keeps the one process-wide pointer to the host that shows boxes, pauses and ends the process,
 * with a windowless host as its starting value and fallback. Host() dereferences whatever
 * SetSystemHost stored last; null is replaced there, so the pointer itself is not null.
 */
#include "capture/general/system_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace qlet {
namespace {

// Tools and tests without a window system: boxes go to stderr and get the answer that
// does nothing.
class HeadlessHost : public SystemHost {
 public:
  int messageBox(std::string_view text, std::string_view title, unsigned type) override {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
    return DefaultAnswer(type);
  }
  void breakIntoDebugger() override {}
  [[noreturn]] void endProcess(int exitCode) override {
    std::fflush(nullptr);
    std::exit(exitCode);
  }
  void playSound(Sound) override {}
  void sleep(unsigned milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  std::uint32_t milliseconds() override {
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
  }
  std::string executablePath() override { return "qlet"; }
  std::vector<std::uintptr_t> returnAddresses(unsigned) override { return {}; }
};

HeadlessHost gHeadless;
SystemHost* gHost = &gHeadless;

}  // namespace

int DefaultAnswer(unsigned type) {
  // The low four bits select the buttons and the icon bits are masked off: 0x14 gives 4, so the
  // answer is kIdNo.
  switch (type & 0xF) {
    case mb::kOkCancel:
      return mb::kIdCancel;
    case mb::kYesNo:
      return mb::kIdNo;
    default:
      return mb::kIdOk;
  }
}

SystemHost* SetSystemHost(SystemHost* host) {
  SystemHost* previous = gHost;
  gHost = host ? host : &gHeadless;
  // The built-in host is reported as nullptr, so handing the result back to SetSystemHost restores
  // it.
  return previous == &gHeadless ? nullptr : previous;
}

SystemHost& Host() {
  return *gHost;
}

}  // namespace qlet

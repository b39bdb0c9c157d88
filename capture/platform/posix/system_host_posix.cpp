/*
 * Implements the desktop services on POSIX calls: message boxes become stderr lines, and links and
 * mail become child processes. The hand-off methods build an argument vector and give it to
 * RunProgram, which blocks until the child ends, so the caller waits as well. Fault handling keeps
 * its state in two globals: InstallFaultHandlers saves the earlier signal actions there and
 * RestoreFaultHandlers puts them back.
 */
#include "capture/platform/posix/system_host_posix.h"

#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "capture/general/error_frame.h"
#include "capture/general/faults.h"

extern char** environ;

namespace qlet {

int PosixSystemHost::messageBox(std::string_view text, std::string_view title, unsigned type) {
  std::fprintf(stderr, "[%.*s] %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
  return DefaultAnswer(type);
}

void PosixSystemHost::breakIntoDebugger() {}

void PosixSystemHost::endProcess(int exitCode) {
  // _Exit skips stdio cleanup, atexit handlers and static destructors, so buffered output would be
  // lost without this flush.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void PosixSystemHost::playSound(Sound) {
  std::fputc('\a', stderr);
}

void PosixSystemHost::sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint32_t PosixSystemHost::milliseconds() {
  // The 32-bit count wraps after about 49.7 days; unsigned subtraction of two readings still gives
  // the right interval across one wrap.
  return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}

std::string PosixSystemHost::executablePath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, std::size_t(length)) : std::string("qlet");
}

std::vector<std::uintptr_t> PosixSystemHost::returnAddresses(unsigned count) {
  // Up to four leading entries may be skipped below, so four extra slots still leave room for
  // `count` caller frames.
  std::vector<void*> frames(count + 4);
  const int captured = backtrace(frames.data(), int(frames.size()));
  // The entries up to the return into the trace function are this function's own (how many
  // depends on the build: sanitizers add a frame of their own); the caller's frames follow.
  void* const intoTrace = __builtin_extract_return_addr(__builtin_return_address(0));
  // Used when no entry matches. A match at index 1 also gives 2, and one at index 3 gives 4.
  int first = 2;
  for (int i = 0; i < captured && i < 4; ++i)
    if (frames[std::size_t(i)] == intoTrace) {
      first = i + 1;
      break;
    }
  std::vector<std::uintptr_t> addresses;
  for (int i = first; i < captured && addresses.size() < count; ++i)
    addresses.push_back(reinterpret_cast<std::uintptr_t>(frames[std::size_t(i)]));
  return addresses;
}

std::uintptr_t PosixSystemHost::moduleBase() {
  // The loader reports the program itself first.
  std::uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
        // A nonzero result ends the iteration, so later shared libraries can't overwrite the
        // program's base.
        return 1;
      },
      &base);
  return base;
}

std::string PosixSystemHost::systemVersion() {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  return std::string(name.sysname) + " " + name.release;
}

int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> arguments;
  // The pointers borrow the strings in `argv`, which outlive the spawn; the array must end with a
  // null pointer.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) < 0) return -1;
  // A child killed by a signal has no exit status and also yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PosixHandOff::urlHandler(const std::string& url) {
  return RunProgram({"xdg-open", url}) == 0;
}

std::optional<unsigned long> PosixHandOff::mapiSend(const MailMessage& message) {
  std::vector<std::string> argv = {"xdg-email", "--subject", message.subject, "--body", message.body};
  for (const std::string& attachment : message.attachments) {
    argv.push_back("--attach");
    argv.push_back(attachment);
  }
  argv.push_back(message.to);
  const int status = RunProgram(argv);
  if (status < 0) return std::nullopt;
  // Exit status 0 stays 0 and every other status becomes 2; an empty optional is kept for a
  // negative result.
  return status == 0 ? 0ul : 2ul;
}

namespace {

constexpr int kSignals[] = {SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM, SIGABRT};
// Entry i holds the earlier action for kSignals[i], so both loops must use the same order.
struct sigaction gPrevious[std::size(kSignals)];
bool gInstalled = false;

void onSignal(int signal) {
  ReportSignalAndEnd(SignalName(signal));
}

}  // namespace

void InstallFaultHandlers() {
  // A second install would save onSignal itself as the earlier action, and the original would be
  // lost.
  if (gInstalled) return;
  PreloadTraceSymbols();
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
  gInstalled = true;
}

void RestoreFaultHandlers() {
  if (!gInstalled) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  gInstalled = false;
}

}  // namespace qlet

#pragma once

// The log file and its named channels.
//
// One log a process, the executable's path with the extension ".Log", opened at the first
// write ("Log|DoOverwrite", default 1: overwrite, else append) and closed by CloseLog at
// exit. Each channel reads its level once from "Log|<channel name>" (default "Off",
// written when missing): Off, Summary, Fast or Hard, in any case. Messages are written
// from Fast on; Hard flushes after each message; Summary enables the summary lines that
// callers write when level() > 15. A message without a line feed leaves the line open:
// the next message of the same channel continues it without a tag.
#include <cstddef>
#include <string>
#include <string_view>

#include "capture/general/format.h"

namespace qlet {

inline constexpr int kLogOff = 0, kLogSummary = 16, kLogFast = 32, kLogHard = 48, kLogUnread = 256;

class LogChannel {
 public:
  // `tag` is written at the start of the channel's lines, padded as given.
  constexpr LogChannel(const char* name, const char* tag) : name_(name), tag_(tag) {}
  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  // The level, read from the settings at the first call.
  int level();
  bool enabled() { return level() >= kLogFast; }
  // Makes the next level() read the settings again.
  void reset() { level_ = kLogUnread; }
  const char* name() const { return name_; }
  const char* tag() const { return tag_; }

  void Put(std::string_view text);
  template <typename... Args>
  void Print(std::string_view format, const Args&... args) {
    if (enabled()) Put(Format(format, args...));
  }

 private:
  const char* name_;
  const char* tag_;
  int level_ = kLogUnread;
};

// Writes `text` for `channel` whatever its level (summary lines).
void WriteLog(LogChannel& channel, std::string_view text);
// Flushes and closes the log; a close failure is an internal error. The next write opens
// it again (tests).
void CloseLog();
// The path of the log: the executable's path with the extension ".Log".
std::string LogPath();

// The channels of the program.
namespace channels {
extern LogChannel memory, emulation, look, proc, lastError, request, fontEnum, flexIncludeSingle, flexDump,
    databaseBuild, deltaArle, struCount, struIntegra, struArlineBmp, part, partArline, partIntersect,
    tegraIter, il1Proper, il1Font, cut, arleGeometry, sysMediaCall, processFont, processBranch, processFamily,
    mCall, patDump, arlines, arlineBoxes, arlineBmps, tegraHash, tegraIterIn, tegraArle, tegraUnit, rearle,
    qline, qlineBlack, qlineMap, timing, windowRect, uninstall, counts;
}  // namespace channels

// Counted allocation. Allocate raises "Not enough memory" when the block cannot be had or
// asks for 0xFFFFFFFF bytes or more; Release of a null pointer is an internal error.
void* Allocate(std::size_t bytes);
void Release(void* block);
long AllocationCount();
long ReleaseCount();
// At exit: when the "Memory Allocation" channel is at Summary or above, writes the counts
// and plays "XXX" if they differ.
void WriteAllocationSummary();

// Plays a pattern of system sounds: blank a 200 ms pause, '!' exclamation, '*' asterisk,
// '-' simple beep, '?' question, 'O' default, 'X' stop, each followed by 300 ms; any other
// character is an internal error.
void Beeps(std::string_view pattern = "-");

// File errors: the identities, and the decoration of their texts with file and position.
namespace file_error {
inline constexpr char kSeek[] = "File seek error", kCreate[] = "Can't create file",
                      kBadName[] = "Bad file name", kNotFound[] = "File not found",
                      kInvalid[] = "File is invalid", kDamaged[] = "File damaged", kEmpty[] = "File is empty",
                      kUnsupported[] = "File format is not supported", kDelete[] = "Cannot delete file",
                      kFlush[] = "Cannot flush file", kClose[] = "Cannot close file",
                      kDiskFull[] = "Disk full on file write", kTooLong[] = "File is too long",
                      kTooShort[] = "File is too short";
}  // namespace file_error

// "%s (%d/%d): %s" and its shorter forms; empty `file` and zero line or column are unknown.
std::string DecorateFileError(std::string_view text, std::string_view file, int line, int column);

// Raises file errors for one file object; in deferred mode the first error is kept and
// raised at the next operation (Check) instead.
class FileErrors {
 public:
  explicit FileErrors(std::string file, bool deferred = false)
      : file_(std::move(file)), deferred_(deferred) {}
  void Raise(std::string_view identity, int line = 0, int column = 0);
  // Raises the kept error, if any; call at the start of each operation.
  void Check();

 private:
  std::string file_;
  bool deferred_;
  std::string pendingIdentity_, pendingText_;
};

}  // namespace qlet

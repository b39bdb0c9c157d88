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

  // The level, read from the settings at the first call; later calls cost a compare, so a
  // trace site may guard itself with it in a hot path.
  int level() { return level_ != kLogUnread ? level_ : readLevel(); }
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
  int readLevel();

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

}  // namespace qlet

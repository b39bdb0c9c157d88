/*
 * Writes the messages of many channels into one file that opens at the first write. One
 * process-wide state holds the file, the channel whose line is still unfinished and the trap;
 * write uses it to choose between continuing a line and starting a tagged one. Levels come from
 * the settings store, and Put on a channel below Fast returns before the file is opened.
 */
#include "capture/general/log.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"

namespace qlet {
namespace {

// The index times 16 is the level: Fast, at index 2, gives 32.
constexpr const char* kLevelNames[] = {"Off", "Summary", "Fast", "Hard"};

struct LogState {
  std::FILE* file = nullptr;
  LogChannel* openLine = nullptr;
  bool trapRead = false;
  std::string trapTag, trapText;
};

LogState& log() {
  static LogState state;
  return state;
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::FILE* logFile() {
  LogState& state = log();
  if (state.file) return state.file;
  const bool overwrite = CurrentProfileBackend() == nullptr || ReadInt("Log|DoOverwrite", 1) != 0;
  state.file = std::fopen(LogPath().c_str(), overwrite ? "w" : "a");
  QLET_CHECK(state.file != nullptr);
  if (!state.trapRead && CurrentProfileBackend()) {
    // "TAG first line of the message": break when that channel writes that line.
    const std::string trap = ReadString("?Log|Trap|");
    // "LOOK  stop here" splits into the tag LOOK and the text "stop here"; without a blank the
    // text stays empty.
    const std::size_t blank = trap.find(' ');
    state.trapTag = trap.substr(0, blank);
    if (blank != std::string::npos)
      state.trapText = trap.substr(trap.find_first_not_of(' ', blank) == std::string::npos
                                       ? trap.size()
                                       : trap.find_first_not_of(' ', blank));
  }
  state.trapRead = true;
  return state.file;
}

std::string_view trimmedTag(const char* tag) {
  std::string_view text = tag;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void write(LogChannel& channel, std::string_view text) {
  LogState& state = log();
  std::FILE* file = logFile();
  if (state.openLine != &channel) {
    // Another channel's unfinished line is ended first, so two channels do not share a line.
    if (state.openLine) std::fputc('\n', file);
    std::fputs(channel.tag(), file);
  }
  std::fwrite(text.data(), 1, text.size(), file);
  state.openLine = text.find('\n') == std::string_view::npos ? &channel : nullptr;
  if (channel.level() >= kLogHard) std::fflush(file);
  if (!state.trapTag.empty() && trimmedTag(channel.tag()) == state.trapTag &&
      text.substr(0, text.find('\n')) == state.trapText) {
    // Flushed before the break so that the file already holds the trapped line.
    std::fflush(file);
    Host().breakIntoDebugger();
  }
}

}  // namespace

int LogChannel::readLevel() {
  // Nothing is stored in level_ here, so the level is tried again at the next call.
  if (CurrentProfileBackend() == nullptr || BaseTemplate().empty()) return kLogOff;  // no settings yet
  // Off stands in during the read: a message put to this channel from inside the settings code
  // then finds a level and does not come back here.
  level_ = kLogOff;
  ScopedBase base("Log|%s");
  const std::string value = ReadString(Format("%s|Off", name_));
  for (int i = 0; i < 4; ++i)
    if (sameWord(value, kLevelNames[i])) return level_ = i * 16;
  WriteString(Format("%s", name_), Format("Bad. Choose one of %s %s %s %s", kLevelNames[0], kLevelNames[1],
                                          kLevelNames[2], kLevelNames[3]));
  return level_;
}

void LogChannel::Put(std::string_view text) {
  if (enabled()) write(*this, text);
}

void WriteLog(LogChannel& channel, std::string_view text) {
  write(channel, text);
}

void CloseLog() {
  LogState& state = log();
  if (!state.file) return;
  if (state.openLine) std::fputc('\n', state.file);
  std::FILE* file = state.file;
  // Cleared before the result of fclose is checked, so no pointer to the closed file stays behind,
  // and the next write can read the trap again.
  state = LogState{};
  QLET_CHECK(std::fclose(file) == 0);
}

std::string LogPath() {
  std::string path = Host().executablePath();
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  // A dot counts only after the last slash: "C:\a.b\prog" becomes "C:\a.b\prog.Log".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".Log";
}

}  // namespace qlet

/*
 * Plays a script from the settings against the program's interactions, so that a run can go on
 * with nobody at the screen. An event first runs the passive steps that are due, then takes its
 * answer from the current active step, or from the real interaction once the script is over. One
 * process-wide state holds the section, step number and repeats; it is loaded on first use and has
 * no lock.
 */
#include "capture/general/ui_emulation.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "capture/general/app_error.h"
#include "capture/general/general_channels.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"

namespace qlet {
namespace {

struct Step {
  std::string command, match, arg, id;
};

struct Loop {
  int first;       // the first step repeated
  long remaining;  // runs still to come after this one
};

struct Emulation {
  bool loaded = false;
  bool active = false;
  std::string section;
  int step = 1;
  std::vector<Loop> loops;
  std::map<std::string, std::function<void(std::string_view)>, std::less<>> handlers;
};

// The built-in handlers go in while the map is empty, thus before any registration, and
// registering under the same id replaces them.
Emulation& emulation() {
  static Emulation state;
  if (state.handlers.empty()) {
    state.handlers["HOTKEY"] = [](std::string_view) { QLET_NOT_IMPLEMENTED(); };
    state.handlers["ASSERT"] = [](std::string_view) { QLET_ASSERT(false); };
  }
  return state;
}

bool settingsAvailable() {
  return SettingsAddressable();
}

Step readStep(const std::string& section, int n) {
  return {ReadString(Format("?%s|%dC|", section, n)), ReadString(Format("?%s|%dMatch|", section, n)),
          ReadString(Format("?%s|%dArg|", section, n)), ReadString(Format("?%s|%dId|", section, n))};
}

bool ends(const Step& step) {
  return step.command.empty() || step.command == "Off";
}

void load() {
  Emulation& state = emulation();
  if (state.loaded) return;
  // Set before the read, so that the entry is looked up once; if the settings are unavailable now,
  // only ResetEmulation tries again.
  state.loaded = true;
  if (!settingsAvailable()) return;
  state.section = ReadString("?Emu|Entry|");
  state.step = 1;
  state.loops.clear();
  state.active = !state.section.empty() && !ends(readStep(state.section, 1));
}

// The current step, past the ends of repeated runs; nothing when the script is over.
std::optional<Step> current() {
  Emulation& state = emulation();
  while (state.active) {
    Step step = readStep(state.section, state.step);
    if (!ends(step)) return step;
    // A Repeat at step 1 with Arg 3 stored first 2 and remaining 2: the end of the script sends
    // the step back to 2 twice, and the third arrival here stops the script.
    if (!state.loops.empty() && state.loops.back().remaining > 0) {
      --state.loops.back().remaining;
      state.step = state.loops.back().first;
      continue;
    }
    state.active = false;
  }
  return std::nullopt;
}

void record(std::string_view name, std::string_view answer) {
  if (settingsAvailable() && ReadInt("=Log|EmuRecord", 0) != 0)
    WriteLog(channels::emulation, Format("%s %s\n", name, answer));
}

std::string boxName(unsigned type, std::string_view text) {
  std::string escaped;
  // A line feed is spelt out so that the name fits on one line of the script and the log.
  for (char c : text) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return Format("MESBOX <%x> <%s>", type, escaped);
}

}  // namespace

void RunPassiveSteps() {
  load();
  Emulation& state = emulation();
  while (auto step = current()) {
    if (step->command == "Passive") {
      // The step is passed before its handler runs, so an event raised inside the handler meets
      // the next step and not this one again.
      ++state.step;
      auto handler = state.handlers.find(step->id);
      if (handler == state.handlers.end()) state.active = false;
      QLET_ASSERT(handler != state.handlers.end());
      handler->second(step->arg);
    } else if (step->command == "Nop") {
      ++state.step;
    } else if (step->command == "Repeat") {
      ++state.step;
      const long times = std::strtol(step->arg.c_str(), nullptr, 10);
      state.loops.push_back({state.step, times > 0 ? times - 1 : 0});
    } else {
      return;  // Active: waits for its event
    }
  }
}

int EmulatedEvent(std::string_view name, const std::function<int()>& show) {
  RunPassiveSteps();
  Emulation& state = emulation();
  int answer;
  if (auto step = current()) {
    // RunPassiveSteps also stops at a command it does not know, which is why the command is
    // checked along with the name.
    if (step->command != "Active" || step->match != name) {
      // The run left its script: stop emulating, so that the prompt of this error shows.
      state.active = false;
      QLET_ASSERT(false);
    }
    ++state.step;
    answer = int(std::strtol(step->arg.c_str(), nullptr, 10));
  } else {
    answer = show();
  }
  record(name, Format("%d", answer));
  return answer;
}

std::optional<std::string> ScriptedAnswer(std::string_view name) {
  RunPassiveSteps();
  auto step = current();
  // Unlike in EmulatedEvent, a mismatch leaves the script active and the step due, although the
  // passive steps before it have run.
  if (!step || step->command != "Active" || step->match != name) return std::nullopt;
  ++emulation().step;
  record(name, step->arg);
  return step->arg;
}

int EmulatedMessageBox(unsigned type, std::string_view text, std::string_view title) {
  return EmulatedEvent(boxName(type, text), [&] { return Host().messageBox(text, title, type); });
}

void RegisterEmulationHandler(std::string_view id, std::function<void(std::string_view arg)> handler) {
  emulation().handlers[std::string(id)] = std::move(handler);
}

void ResetEmulation() {
  Emulation& state = emulation();
  state.loaded = false;
  state.active = false;
  load();
}

}  // namespace qlet

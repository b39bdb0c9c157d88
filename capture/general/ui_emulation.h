#pragma once

// The user-interface emulation for automated runs.
//
// "Emu|Entry" names a script section; its steps N are the keys NC (command), NMatch, NArg
// and NId. Commands: Active (the next event must have the name in Match; Arg is its answer
// instead of the box, menu or key), Passive (runs the handler registered under Id with
// Arg), Nop, Repeat (the following steps run Arg times), Off or empty (the end). Events:
// "MESBOX <type in hex> <text, line feeds as \n>", "POPUP", "HOTKEY", "ASSERT", "MESSAGE". With
// "=Log|EmuRecord" non-zero every event and its answer go to the "Emulation log" channel.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qlet {

// Shows a message box through the emulation (an emulated answer replaces the box).
int EmulatedMessageBox(unsigned type, std::string_view text, std::string_view title);

// Any other event: `show` is the real interaction, run when no script answers.
int EmulatedEvent(std::string_view name, const std::function<int()>& show);

// An event that a script may stand in for but need not: when the script's current step is an
// active one for `name`, the step is taken and its Arg text is the answer; otherwise nothing,
// and the program goes on with the real event ("MESSAGE": the next message of a flow loop).
std::optional<std::string> ScriptedAnswer(std::string_view name);

// Runs the passive steps that come before the next active one (the program's idle time).
void RunPassiveSteps();

// Registers the handler of passive steps with this Id ("HOTKEY" and "ASSERT" are built in).
void RegisterEmulationHandler(std::string_view id, std::function<void(std::string_view arg)> handler);

// Reads "Emu|Entry" again and starts its script from the first step (after SetStoreFile).
void ResetEmulation();

}  // namespace qlet

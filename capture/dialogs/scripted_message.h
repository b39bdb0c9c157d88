#pragma once

// A window message written into an emulation script ("MESSAGE" steps): the class of the
// window it goes to, then the message, wParam and lParam, all three in hexadecimal, separated
// by commas: "#32770,111,1,0" presses OK in a dialog.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlet::dialogs {

struct ScriptedMessage {
  std::string className;
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;

  bool operator==(const ScriptedMessage&) const = default;
};

// Nothing when `text` is not four fields with a class name and three hexadecimal numbers
// (an optional "0x" each; lParam may be negative).
std::optional<ScriptedMessage> ParseScriptedMessage(std::string_view text);

}  // namespace qlet::dialogs

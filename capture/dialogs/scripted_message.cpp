/*
 * Turns the text of one scripted window message into a ScriptedMessage, or nothing. The text is
 * cut at every comma first, so a class name cannot contain one; the fields are then trimmed and
 * converted one by one, and a single bad field rejects the whole text.
 */
#include "capture/dialogs/scripted_message.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace qlet::dialogs {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A whole field of hexadecimal digits with an optional "0x".
std::optional<std::uint64_t> hexField(std::string_view text) {
  text = trimmed(text);
  // A bare "0x" keeps its prefix; from_chars then stops at the "x" and the end check refuses it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The end check refuses "1g", where parsing stops at "g". A "-" fails too, since from_chars
  // takes no sign for unsigned values.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// lParam: a hexadecimal field that may have a "-" (a negative coordinate pair, for example).
std::optional<std::int64_t> signedHexField(std::string_view text) {
  text = trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto value = hexField(text);
  // Keeps the casts and the negation in range: 8000000000000000 is refused, with or without "-".
  if (!value || *value > std::uint64_t(INT64_MAX)) return std::nullopt;
  return negative ? -std::int64_t(*value) : std::int64_t(*value);
}

}  // namespace

std::optional<ScriptedMessage> ParseScriptedMessage(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    // A trailing comma adds an empty last field.
    fields.push_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  if (fields.size() != 4 || trimmed(fields[0]).empty()) return std::nullopt;
  const auto message = hexField(fields[1]);
  const auto wParam = hexField(fields[2]);
  const auto lParam = signedHexField(fields[3]);
  if (!message || *message > UINT32_MAX || !wParam || !lParam) return std::nullopt;
  return ScriptedMessage{std::string(trimmed(fields[0])), std::uint32_t(*message), *wParam, *lParam};
}

}  // namespace qlet::dialogs

#pragma once

// Texts the status window shows for the engine's numbers, and the parsing of typed
// seconds. Texts are UTF-8; the Windows side converts them for the controls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// A distance counter of the engine (150 units are 4 millimetres) as kilometres, metres,
// centimetres and millimetres, leaving out leading zero units down to centimetres.
std::string formatDistance(std::uint64_t counter);

// Milliseconds of use as days, hours, minutes and seconds.
std::string formatDuration(std::uint64_t milliseconds);

// AutoFold usefulness in per cent: gain × 100 / base, "0 %" while base is 0.
std::string formatFoldUsefulness(std::uint64_t gain, std::uint64_t base);

// Seconds in their shortest form: 0.25, 10, 0.1.
std::string formatSeconds(double seconds);

// A typed number of seconds ("0.5", " 2 ", "1,5"); nullopt when the text is not a number.
std::optional<double> parseSeconds(std::string_view text);

// "Версия 1.2.0.49 RUS" from the two 32-bit halves of a product version.
std::string formatVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

}  // namespace tarn

#pragma once

#include <string_view>

namespace qlet {

// Plays a pattern of system sounds: blank a 200 ms pause, '!' exclamation, '*' asterisk,
// '-' simple beep, '?' question, 'O' default, 'X' stop, each followed by 300 ms; any other
// character is an internal error.
void Beeps(std::string_view pattern = "-");

}  // namespace qlet

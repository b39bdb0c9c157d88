/*
 * Turns a string into timed system sounds through Host(), one character at a time. The sleeps add
 * up: "- -" asks for 300 + 200 + 300 = 800 ms.
 */
#include "capture/general/beeps.h"

#include "capture/general/app_error.h"
#include "capture/general/system_host.h"

namespace qlet {

void Beeps(std::string_view pattern) {
  for (char c : pattern) {
    Sound sound;
    switch (c) {
      case ' ':
        Host().sleep(200);
        continue;
      case '!':
        sound = Sound::Exclamation;
        break;
      case '*':
        sound = Sound::Asterisk;
        break;
      case '-':
        sound = Sound::SimpleBeep;
        break;
      case '?':
        sound = Sound::Question;
        break;
      case 'O':
        sound = Sound::Default;
        break;
      case 'X':
        sound = Sound::Stop;
        break;
      default:
        QLET_ASSERT(false);
        // Should the assertion return, sound has no value yet, so playSound must be skipped.
        continue;
    }
    Host().playSound(sound);
    Host().sleep(300);
  }
}

}  // namespace qlet

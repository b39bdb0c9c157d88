#include "capture/dialogs/scripted_message.h"

#include <gtest/gtest.h>

namespace qlet::dialogs {
namespace {

TEST(ScriptedMessage, ReadsClassAndThreeHexadecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<ScriptedMessage> expected;
  } cases[] = {
      {"#32770,111,1,0", ScriptedMessage{"#32770", 0x111, 1, 0}},
      {"q-let.exe IconLike,901,901,205", ScriptedMessage{"q-let.exe IconLike", 0x901, 0x901, 0x205}},
      {" Button , 0xF5 , 0X0 , -1 ", ScriptedMessage{"Button", 0xF5, 0, -1}},
      {"Edit,c,0,FFFFFFFFFFFF", ScriptedMessage{"Edit", 0xC, 0, 0xFFFFFFFFFFFF}},
      // Malformed: a field missing or left over, an empty class, a number that is not hexadecimal,
      // a message beyond 32 bits, a sign where none belongs.
      {"", std::nullopt},
      {"#32770,111,1", std::nullopt},
      {"#32770,111,1,0,0", std::nullopt},
      {",111,1,0", std::nullopt},
      {"#32770,WM_COMMAND,1,0", std::nullopt},
      {"#32770,111,1g,0", std::nullopt},
      {"#32770,111,,0", std::nullopt},
      {"#32770,100000000,0,0", std::nullopt},
      {"#32770,-111,0,0", std::nullopt},
      {"#32770,111,0,0x", std::nullopt},
      {"#32770,111,0,8000000000000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseScriptedMessage(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace qlet::dialogs

// Every message the program names has its text in the shipped settings file: a missing one
// would show "Q-Let.Ini [Message] XText= not found" to the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Keys present in [Message] (a text continued in KEY1, KEY2, ... counts as KEY).
std::set<std::string> messageKeys(const std::string& ini) {
  std::set<std::string> keys;
  bool inMessage = false;
  std::istringstream lines(ini);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) {
      inMessage = line == "[Message]";
      continue;
    }
    const auto equals = line.find('=');
    if (!inMessage || equals == std::string::npos || line.starts_with(";")) continue;
    std::string key = line.substr(0, equals);
    keys.insert(key);
    if (!key.empty() && std::isdigit(static_cast<unsigned char>(key.back()))) keys.insert(key.substr(0, key.size() - 1));
  }
  return keys;
}

TEST(ShippedSettings, HoldEveryMessageTheProgramShows) {
  const fs::path root = QLET_SOURCE_DIR;
  const std::set<std::string> present = messageKeys(readFile(root / "capture/app/Q-Let.Ini"));
  ASSERT_FALSE(present.empty());

  // "Message|NAME%s" (a message box: NAMEText), "`Message|NAMEText" (a text read directly)
  // in the program's sources; the dialogs' titles are message keys too (NAMETitle).
  const std::regex messageKey(R"re("`?Message\|([A-Za-z0-9]+?)(%s)?")re");
  const std::regex dialogTitle(R"re(DIALOGEX[^\n]*\n(?:[^\n]*\n)*?CAPTION "([^"]+)")re");
  std::set<std::string> needed;
  for (const char* folder : {"capture/general", "capture/patterns", "capture/recognition", "capture/engine",
                             "capture/dialogs", "capture/app"}) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (name.find("_test") != std::string::npos) continue;
      const std::string ext = entry.path().extension().string();
      const std::string text = readFile(entry.path());
      if (ext == ".cpp") {
        for (std::sregex_iterator it(text.begin(), text.end(), messageKey), end; it != end; ++it)
          needed.insert((*it)[1].str() + ((*it)[2].matched ? "Text" : ""));
      } else if (ext == ".rc") {
        for (std::sregex_iterator it(text.begin(), text.end(), dialogTitle), end; it != end; ++it)
          needed.insert((*it)[1].str() + "Title");
      }
    }
  }
  for (const char* expected : {"HotkeyCannotLoadText", "EUnknownCLineText", "BuildFontBaseText", "PropertiesTitle"})
    EXPECT_TRUE(needed.count(expected)) << "the scan no longer finds " << expected;
  for (const std::string& key : needed) EXPECT_TRUE(present.count(key)) << "Q-Let.Ini has no [Message] " << key;
}

}  // namespace

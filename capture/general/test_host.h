#pragma once

// A SystemHost for tests: answers boxes from a queue and keeps what they showed; ending the
// process throws ProcessEnded instead. A hand-off that keeps the addresses and mails it was
// given.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "capture/general/handoff.h"
#include "capture/general/system_host.h"

namespace qlet::testing {

struct ProcessEnded {
  int code;
};

class TestHost : public SystemHost {
 public:
  struct Box {
    std::string text, title;
    unsigned type;
  };
  std::vector<Box> boxes;
  std::deque<int> answers;  // then DefaultAnswer
  int debuggerBreaks = 0;
  std::vector<Sound> sounds;
  unsigned slept = 0;
  std::string exe = "/opt/Q-Let/Q-Let.exe";
  std::function<void()> onNextBox;  // runs (once) when the next box shows

  int messageBox(std::string_view text, std::string_view title, unsigned type) override {
    boxes.push_back({std::string(text), std::string(title), type});
    if (onNextBox) std::exchange(onNextBox, nullptr)();
    if (answers.empty()) return DefaultAnswer(type);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void breakIntoDebugger() override { ++debuggerBreaks; }
  [[noreturn]] void endProcess(int code) override { throw ProcessEnded{code}; }
  void playSound(Sound sound) override { sounds.push_back(sound); }
  void sleep(unsigned milliseconds) override { slept += milliseconds; }
  std::uint32_t milliseconds() override { return 0; }
  std::string executablePath() override { return exe; }
  std::vector<std::uintptr_t> returnAddresses(unsigned) override { return {0x401234, 0x405678}; }
};

class RecordingHandOff : public HandOffSystem {
 public:
  std::vector<std::string> urls;
  std::vector<MailMessage> mails;
  std::optional<std::string> browserCommand() override { return std::nullopt; }
  void startCommand(const std::string& line) override { urls.push_back("cmd:" + line); }
  bool urlHandler(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  bool windows9x() override { return false; }
  std::string systemDirectory() override { return "C:\\windows\\system32\\"; }
  std::optional<unsigned long> mapiSend(const MailMessage& message) override {
    mails.push_back(message);
    return 0;
  }
};

}  // namespace qlet::testing

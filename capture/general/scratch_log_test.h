#pragma once

// Test fixture: the log of a program "<dir_>Q-Let.exe" whose settings file lies in a scratch
// folder, for tests that switch channels on and read what the traced code wrote. The
// channels a test names are read again at its start and its end, so that no level stays
// cached for the tests that follow.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "capture/general/log.h"
#include "capture/general/scratch_settings_test.h"
#include "capture/general/test_host.h"

namespace qlet::testing {

class ScratchLogTest : public ScratchSettingsTest {
 protected:
  explicit ScratchLogTest(std::initializer_list<LogChannel*> channels) : channels_(channels) {}

  void SetUp() override {
    ScratchSettingsTest::SetUp();
    host_.exe = dir_ + "Q-Let.exe";
    previous_ = SetSystemHost(&host_);
    for (LogChannel* channel : channels_) channel->reset();
  }
  void TearDown() override {
    CloseLog();
    for (LogChannel* channel : channels_) channel->reset();
    SetSystemHost(previous_);
    ScratchSettingsTest::TearDown();
  }

  // Writes the settings file with a [Log] section of these entries ("Rearle=Fast").
  void logLevels(std::initializer_list<std::string> entries) {
    std::ofstream out(ini(), std::ios::binary);
    out << "[Log]\r\n";
    for (const std::string& entry : entries) out << entry << "\r\n";
  }

  // Closes the log and returns its text with LF line ends ("" when nothing was written). The
  // file is removed, so the next call reads only what was written after this one.
  std::string logText() {
    CloseLog();
    const std::string path = dir_ + "Q-Let.Log";
    std::string text;
    {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      text = bytes.str();
    }
    std::remove(path.c_str());
    std::erase(text, '\r');
    return text;
  }

  TestHost host_;

 private:
  std::vector<LogChannel*> channels_;
  SystemHost* previous_ = nullptr;
};

}  // namespace qlet::testing

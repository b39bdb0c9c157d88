#pragma once

// Test fixture: the scratch settings file of ScratchSettingsTest, with a TestHost answering
// the message boxes and a RecordingHandOff keeping the addresses and mails handed over. Both
// are installed for the test and the previous ones put back after it.
#include "capture/general/scratch_settings_test.h"
#include "capture/general/test_host.h"

namespace qlet::testing {

class ScratchHandOffTest : public ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    previousHost_ = SetSystemHost(&host_);
    previousHandOff_ = SetHandOffSystem(&handOff_);
  }
  void TearDown() override {
    SetHandOffSystem(previousHandOff_);
    SetSystemHost(previousHost_);
    ScratchSettingsTest::TearDown();
  }

  TestHost host_;
  RecordingHandOff handOff_;

 private:
  SystemHost* previousHost_ = nullptr;
  HandOffSystem* previousHandOff_ = nullptr;
};

}  // namespace qlet::testing

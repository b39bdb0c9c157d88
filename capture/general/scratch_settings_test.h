#pragma once

// Test fixture: a settings file "<dir_>Q-Let.Ini" in a fresh scratch folder, served by the
// portable profile backend. The store's process-wide state is saved before each test and put
// back after it, so tests never see each other's base or language templates.
#include <gtest/gtest.h>

#include <string>

#include "capture/general/settings.h"
#include "capture/platform/profile_store_cases.h"

namespace qlet::testing {

class ScratchSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.reset();
    dir_ = fixture_.directory();
    saved_ = SaveStoreState();
    SetProfileBackend(&fixture_.backend());
    PushBase("|" + dir_ + "Q-Let.Ini|%s");
  }
  void TearDown() override { RestoreStoreState(saved_); }

  std::string ini() const { return dir_ + "Q-Let.Ini"; }

  store_cases::PortableFixture fixture_;
  std::string dir_;
  StoreSnapshot saved_;
};

}  // namespace qlet::testing

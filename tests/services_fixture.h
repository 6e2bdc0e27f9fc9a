#pragma once
// A fresh profile folder, fresh local services and a world for each services test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/World.h"
#include "engine/services/LocalServices.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "tests/paths.h"
#include "tests/process_state.h"

class ServicesFixture : public rwtest::WorldTest {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  // A test may run TearDown() and SetUp() again for a fresh profile per case.
  void SetUp() override {
    rwtest::resetProcessState();
    profile_ = std::make_unique<rwtest::TempDir>("services");
    dir_ = profile_->path();
    rw::setPrefs(rw::SettingsStore::open(dir_));
    rw::Services::resetToLocal();  // the local services on this profile
    world_ = std::make_unique<rw::World>();
  }
  void TearDown() override {
    world_.reset();
    rwtest::resetProcessState();  // closes the profile's store before its folder goes
    profile_.reset();
  }

  std::unique_ptr<rwtest::TempDir> profile_;
  std::filesystem::path dir_;
  std::unique_ptr<rw::World> world_;
};

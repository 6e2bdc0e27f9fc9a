#pragma once
// A fresh profile folder, fresh local services and a world for each services test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/services/LocalServices.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"

class ServicesFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("rw_services_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    rw::setPrefs(rw::SettingsStore::open(dir_));
    rw::Services::resetToLocal();
    rw::ServicesLog::clear();
    world_ = std::make_unique<rw::World>();
  }
  void TearDown() override {
    world_.reset();
    rw::setPrefs(nullptr);  // back to the memory-only default
    rw::Services::resetToLocal();
    rw::UrlOpener::setLauncher({});
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::unique_ptr<rw::World> world_;
};

/*
 * Checks the local services behind analytics, achievements, toasts and links. The tests act
 * through the game's own classes and functions, or rw::UrlOpener for links, then read back what
 * the service stored or launched and the shared services log, where a call appears even if it was
 * refused. Frames are stepped by hand where a component must start or time must pass.
 */
#include <gtest/gtest.h>

#include "tests/services_fixture.h"

#include <filesystem>
#include <string>

#include "engine/core/Device.h"
#include "engine/core/World.h"
#include "engine/services/LocalServices.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"
#include "game/services/Achievements.h"
#include "game/services/GameAnalytics.h"
#include "game/services/ShowToast.h"

namespace fs = std::filesystem;

namespace {

class ServicesTest : public ServicesFixture {
 protected:
};

TEST_F(ServicesTest, AnalyticsRowsAreWrittenToTheProfileAndReadBack) {
  GameAnalytics* a = world_->createObject("Analytics")->addComponent<GameAnalytics>();
  world_->frame(kFrame);  // start step: the version event
  a->PlayGameEvent();
  a->LevelStartEvent(4);
  a->TwoStarEvent();
  a->TutorialStepsEvent(3);
  a->SelectedItemEvent("Heli 2");

  EXPECT_EQ(rw::analyticsDbFile(), dir_ / "analytics.db");
  EXPECT_TRUE(fs::exists(dir_ / "analytics.db"));

  // A fresh service reads what the first one stored: the rows are in the file.
  rw::Services::resetToLocal();
  const auto rows = rw::localAnalytics()->rows();
  // Six rows: the version event from the start step and the five calls above, in the order they
  // were made.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].name, rw::Device::version());
  EXPECT_EQ(rows[1].name, "Play");
  EXPECT_EQ(rows[2].name, "level_start");
  // Stored rows name their values, {"level": 4}, while the log checked below keeps plain
  // arguments, [4].
  EXPECT_EQ(rows[2].values, nlohmann::json({{"level", 4}}));
  EXPECT_EQ(rows[3].name, "2 stars selected");
  EXPECT_EQ(rows[4].name, "tutorial_step");
  EXPECT_EQ(rows[4].values, nlohmann::json({{"step", 3}}));
  EXPECT_EQ(rows[5].name, "Heli 2");
  // Seconds since 1970 are above 1.6e9 by now, so a clock counted from the start of the run would
  // fail here.
  EXPECT_GT(rows[5].unixTime, 1.6e9);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i].t, rows[i - 1].t);

  // Every call is in the services log under the game's own name, with its arguments.
  const auto& log = rw::ServicesLog::entries();
  // Arguments must match exactly; a call without any is logged with an empty array.
  auto has = [&](const char* call, const nlohmann::json& args) {
    for (const auto& e : log)
      if (e.service == "analytics" && e.call == call && e.args == args) return true;
    return false;
  };
  EXPECT_TRUE(has("PlayGameEvent", nlohmann::json::array()));
  EXPECT_TRUE(has("LevelStartEvent", nlohmann::json::array({4})));
  EXPECT_TRUE(has("SelectedItemEvent", nlohmann::json::array({"Heli 2"})));
}

TEST_F(ServicesTest, AchievementsNeedASignedInUser) {
  // id() turns the constant, a lookup key, into the configured id, and UnlockAchievement() is
  // given that id.
  const std::string beginner = achievements::id(achievements::achievement_beginner_pilot);
  EXPECT_NE(beginner, achievements::achievement_beginner_pilot);  // configured in services.json
  EXPECT_FALSE(beginner.empty());

  rw::prefs().setInt(keys::gamesSignedIn, 0);
  achievements::UnlockAchievement(beginner);
  EXPECT_TRUE(rw::localGames()->achievements().empty());

  rw::prefs().setInt(keys::gamesSignedIn, 1);
  EXPECT_EQ(rw::Services::games().localUser(), rw::LocalGames::kLocalUser);
  achievements::UnlockAchievement(beginner);
  const auto rows = rw::localGames()->achievements();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, beginner);
  EXPECT_EQ(rows[0].progress, 100);

  int logged = 0;
  for (const auto& e : rw::ServicesLog::entries())
    if (e.service == "games" && e.call == "UnlockAchievement" &&
        e.args == nlohmann::json::array({beginner}))
      ++logged;
  // Both attempts are logged, though the one made signed out stored nothing.
  EXPECT_EQ(logged, 2);
}

TEST_F(ServicesTest, ToastIsLoggedAndShownForItsDurationInRealTime) {
  ShowToast* t = world_->createObject("Menu")->addComponent<ShowToast>();
  testing::internal::CaptureStderr();
  t->MakeAToast("Not enough gold");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Toast Created: Not enough gold"), std::string::npos);
  ASSERT_EQ(rw::localToasts()->toasts().size(), 1u);
  EXPECT_EQ(rw::localToasts()->toasts()[0].text, "Not enough gold");

  world_->time().setTimeScale(0);
  // 180 frames are 3 s and the toast is still there; 60 more make 4 s and it is gone, so its
  // duration lies between the two. Scaled time stands still meanwhile.
  for (int i = 0; i < 60 * 3; ++i) world_->frame(kFrame);
  EXPECT_EQ(rw::localToasts()->toasts().size(), 1u);
  for (int i = 0; i < 60; ++i) world_->frame(kFrame);
  EXPECT_TRUE(rw::localToasts()->toasts().empty());
  ASSERT_FALSE(rw::ServicesLog::entries().empty());
  EXPECT_EQ(rw::ServicesLog::entries().back().service, "toast");
  EXPECT_EQ(rw::ServicesLog::entries().back().call, "MakeAToast");
}

TEST_F(ServicesTest, UrlsOpenOnlyOverHttpsAsAnArgumentVector) {
  std::vector<std::vector<std::string>> launched;
  // Replaces the real launch, so no browser opens and the argument vectors can be inspected.
  rw::UrlOpener::setLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  EXPECT_TRUE(rw::UrlOpener::open("https://example.org/rotorwing?id=1&x=2"));
  // Wrong schemes, no host, a space, a newline and a leading dash are refused; the accepted
  // address keeps its "&" because it travels as one argument.
  for (const char* bad : {"http://example.org", "javascript:alert(1)", "file:///etc/passwd",
                          "https://", "https://a.org/ x", "https://a.org/\n;rm", "-https://a"})
    EXPECT_FALSE(rw::UrlOpener::open(bad)) << bad;
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0],
            (std::vector<std::string>{"xdg-open", "https://example.org/rotorwing?id=1&x=2"}));
  // One accepted and seven refused make eight entries.
  EXPECT_EQ(rw::ServicesLog::entries().size(), 8u);  // refused ones are logged too
  EXPECT_EQ(rw::ServicesLog::entries()[0].service, "url");
}

}  // namespace

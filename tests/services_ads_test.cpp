/*
 * Runs Ads_Manager against the local advert service and checks what the player would see and earn.
 * A test stores its settings first, then makeManager() adds the component and steps one frame, in
 * which the manager starts up. Show calls put overlays into rw::localAds(), and runPaused() moves
 * real time on until they end. Results are read mainly from three places: the overlays, the gold
 * in the prefs and the services log.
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
#include "game/services/Ads_Manager.h"
#include "game/services/GameAnalytics.h"

namespace fs = std::filesystem;

namespace {

class AdsTest : public ServicesFixture {
 protected:
  Ads_Manager* makeManager() {
    Ads_Manager* m = world_->createObject("Ads")->addComponent<Ads_Manager>();
    world_->frame(kFrame);  // start step: initialises when the internet is reachable
    return m;
  }
  // Real seconds with the game paused: adverts run on unscaled time.
  void runPaused(double seconds) {
    world_->time().setTimeScale(0);
    // Adding 0.5 before the cast rounds to the nearest whole frame: 0.1 s gives 6 frames of 1/60
    // s. The time scale stays 0 afterwards.
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world_->frame(kFrame);
  }
  static int countCalls(const std::string& call) {
    int n = 0;
    for (const auto& e : rw::ServicesLog::entries())
      if (e.service == "ads" && e.call == call) ++n;
    return n;
  }
  // False both for a hidden banner and for none at all, so loading is checked apart from it
  // through isBannerLoaded.
  static bool bannerVisible() {
    for (const auto& o : rw::localAds()->overlays())
      if (o.kind == rw::AdKind::Banner) return o.visible;
    return false;
  }
};

TEST_F(AdsTest, RewardedVideoOutcomesReachTheGameOnlyThroughGold) {
  struct Case {
    const char* outcome;  // nullptr: setting absent
    int goldAfter;
    const char* logLine;
  };
  // Starting from 10 gold, a finished video adds 5; with no outcome set the result is the same.
  // Skipped and failed videos leave the 10 and log a line instead.
  for (Case c :
       {Case{nullptr, 15, nullptr}, Case{"finished", 15, nullptr},
        Case{"skipped", 10, "Video was skipped."}, Case{"failed", 10, "Video failed to show."}}) {
    SCOPED_TRACE(c.outcome ? c.outcome : "(default)");
    // The framework's own SetUp() is undone in the first pass, and its final TearDown() closes the
    // last one made here.
    TearDown();  // a fresh profile per case
    SetUp();
    rw::prefs().setInt(keys::gold, 10);
    if (c.outcome) rw::prefs().setString(keys::adsRewardedOutcome, c.outcome);
    Ads_Manager* m = makeManager();
    ASSERT_TRUE(m->isNivraRewardedAvailable());

    testing::internal::CaptureStderr();
    m->ShowNivraRewardedVideoAd();
    const float length = rw::localAds()->durationOf(rw::AdKind::RewardedVideo);
    // Stops half a second before the end; the 1.0 s below then runs to half a second past it, so
    // the grant must fall between the two readings.
    runPaused(length - 0.5);
    const int goldDuring = rw::prefs().getInt(keys::gold);
    runPaused(1.0);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(goldDuring, 10);  // nothing is granted before the video ends
    EXPECT_EQ(rw::prefs().getInt(keys::gold), c.goldAfter);
    EXPECT_FALSE(rw::localAds()->fullScreenShowing());
    if (c.logLine) {
      EXPECT_NE(err.find(c.logLine), std::string::npos) << err;
    }
    EXPECT_EQ(countCalls("ShowNivraRewardedVideoAd"), 1);
    EXPECT_EQ(countCalls("RewardedVideoResult"), 1);
  }
}

TEST_F(AdsTest, BannerLoadsHiddenThenShowsAndHides) {
  Ads_Manager* m = makeManager();
  EXPECT_TRUE(m->isInitialized);
  EXPECT_TRUE(m->isBannerLoaded);
  EXPECT_FALSE(bannerVisible());
  EXPECT_EQ(rw::Device::sleepTimeout(), rw::Device::kSleepNever);

  m->ShowLargeZorpaBanner();
  EXPECT_TRUE(bannerVisible());
  m->HideLargeZorpaBanner();
  EXPECT_FALSE(bannerVisible());
}

TEST_F(AdsTest, InterstitialRunsWhilePausedAndIsLoadedAgainAfterClosing) {
  Ads_Manager* m = makeManager();
  m->ShowInterstitial();
  ASSERT_TRUE(rw::localAds()->fullScreenShowing());
  // Showing uses up the loaded advert; the next one is ready once this one has closed.
  EXPECT_FALSE(rw::localAds()->interstitialLoaded());
  runPaused(rw::localAds()->durationOf(rw::AdKind::Interstitial) + 0.1);
  EXPECT_FALSE(rw::localAds()->fullScreenShowing());
  EXPECT_TRUE(rw::localAds()->interstitialLoaded());
  m->ShowInterstitial();
  EXPECT_TRUE(rw::localAds()->fullScreenShowing());
}

TEST_F(AdsTest, InteractiveCloseWaitsForTheCountdownAndSkipsAnEarlyRewardedClose) {
  rw::localAds()->setInteractive(true);
  rw::prefs().setInt(keys::gold, 0);
  Ads_Manager* m = makeManager();

  m->ShowInterstitial();
  // The newest overlay is last in the list. The id is kept so that both close attempts aim at the
  // same advert.
  const uint64_t id = rw::localAds()->overlays().back().id;
  rw::localAds()->close(id);  // close button not enabled yet
  EXPECT_TRUE(rw::localAds()->fullScreenShowing());
  runPaused(rw::localAds()->durationOf(rw::AdKind::Interstitial) + 1);
  EXPECT_TRUE(rw::localAds()->fullScreenShowing());  // waits for the player
  EXPECT_TRUE(rw::localAds()->overlays().back().closeEnabled);
  rw::localAds()->close(id);
  EXPECT_FALSE(rw::localAds()->fullScreenShowing());

  m->ShowNivraRewardedVideoAd();
  // One second in, a rewarded video can already be closed, unlike the interstitial above, but
  // closing it early forfeits the gold.
  runPaused(1);
  rw::localAds()->close(rw::localAds()->overlays().back().id);
  EXPECT_FALSE(rw::localAds()->fullScreenShowing());
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 0);
}

TEST_F(AdsTest, RemoveAdsSuppressesBannerAndInterstitialButNotRewarded) {
  rw::prefs().setInt(keys::remove_ads, 1);
  rw::prefs().setInt(keys::gold, 0);
  Ads_Manager* m = makeManager();
  EXPECT_TRUE(m->isInitialized);  // the networks still start
  m->ShowLargeZorpaBanner();
  m->ShowInterstitial();
  m->ShowNivraVideoAd();
  EXPECT_FALSE(bannerVisible());
  EXPECT_FALSE(rw::localAds()->fullScreenShowing());

  m->ShowNivraRewardedVideoAd();
  EXPECT_TRUE(rw::localAds()->fullScreenShowing());
  runPaused(rw::localAds()->durationOf(rw::AdKind::RewardedVideo) + 0.1);
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 5);
  // Every call is logged, suppressed or not.
  EXPECT_EQ(countCalls("ShowLargeZorpaBanner"), 1);
  EXPECT_EQ(countCalls("ShowInterstitial"), 1);
  EXPECT_EQ(countCalls("ShowNivraVideoAd"), 1);
}

TEST_F(AdsTest, WithoutInternetNothingStartsOrShows) {
  rw::prefs().setInt(keys::internetReachable, 0);
  rw::prefs().setInt(keys::gold, 0);
  Ads_Manager* m = makeManager();
  EXPECT_FALSE(m->isInitialized);
  m->ShowLargeZorpaBanner();
  m->ShowInterstitial();
  // Show calls must not start the networks late either.
  EXPECT_FALSE(m->isInitialized);
  EXPECT_FALSE(m->isNivraRewardedAvailable());
  m->ShowNivraRewardedVideoAd();
  m->ShowNivraVideoAd();
  // Twenty seconds, 1200 frames, leave room for a late start or reward to show up.
  runPaused(20);
  EXPECT_TRUE(rw::localAds()->overlays().empty());
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 0);
  EXPECT_EQ(countCalls("InitializeAds"), 0);
}

TEST_F(AdsTest, ServiceSingletonsKeepTheFirstAndDestroyLaterCopies) {
  Ads_Manager* first = world_->createObject("Ads")->addComponent<Ads_Manager>();
  GameAnalytics* firstA = world_->createObject("Analytics")->addComponent<GameAnalytics>();
  world_->frame(kFrame);
  rw::Object* copyObj = world_->createObject("Ads copy");
  copyObj->addComponent<Ads_Manager>();
  rw::Object* copyAObj = world_->createObject("Analytics copy");
  copyAObj->addComponent<GameAnalytics>();
  // Weak handles are needed because the next frame destroys the copies; copyObj and copyAObj
  // dangle after it.
  rw::Weak<rw::Object> copy = copyObj->weak(), copyA = copyAObj->weak();
  world_->frame(kFrame);

  EXPECT_FALSE(copy);
  EXPECT_FALSE(copyA);
  EXPECT_EQ(Ads_Manager::Instance.get(), first);
  EXPECT_EQ(GameAnalytics::instance.get(), firstA);
  const auto& kept = world_->keptRoots();
  EXPECT_NE(std::find(kept.begin(), kept.end(), &first->object()), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), &firstA->object()), kept.end());
  // The later copy must go without starting the adverts a second time.
  EXPECT_EQ(countCalls("InitializeAds"), 1);
}

}  // namespace

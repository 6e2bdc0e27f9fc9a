/*
 * Runs the game's banner, interstitial and video ads through the engine's services. Initialization
 * happens at start when a network is reachable, or else on the first banner or interstitial call
 * that finds one. Load callbacks then update the flags that the show and hide calls check. The
 * remove_ads preference stops everything here except initialization and rewarded videos.
 */
#include "game/services/Ads_Manager.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

namespace {
constexpr int kBannerWidth = 300, kBannerHeight = 250;  // medium rectangle
constexpr const char* kBannerAnchor = "bottom-left";
constexpr int kRewardGold = 5;

void recordAd(const char* call, nlohmann::json args = nlohmann::json::array()) {
  rw::ServicesLog::record("ads", call, std::move(args));
}
}  // namespace

// Only the instance that keepSingleton accepts reads the settings. A copy is marked so that its
// onStart and onApplicationQuit do nothing, which keeps it from initializing ads twice or
// destroying the shared banner.
void Ads_Manager::onCreate() {
  if (!rw::keepSingleton(Instance, this)) {
    isCopy_ = true;
    return;
  }
  rw::Device::setSleepTimeout(rw::Device::kSleepNever);
  using S = rw::ServiceSettings;
  testMode = S::boolean("/ads/testMode", false);
  bannerAppId = S::string("/ads/bannerAppId");
  // Test mode swaps the banner and interstitial unit ids; the app id and video game id stay the
  // same, and video gets the flag itself.
  bannerUnitId = S::string(testMode ? "/ads/testBannerUnitId" : "/ads/bannerUnitId");
  interstitialUnitId =
      S::string(testMode ? "/ads/testInterstitialUnitId" : "/ads/interstitialUnitId");
  videoGameId = S::string("/ads/videoGameId");
}

void Ads_Manager::onStart() {
  if (isCopy_) return;
  const auto r = rw::Reachability::current();
  if (r == rw::NetworkReachability::ViaCarrierData ||
      r == rw::NetworkReachability::ViaLocalAreaNetwork)
    InitializeAds();
}

void Ads_Manager::onApplicationQuit() {
  if (isCopy_) return;
  rw::Services::banner().destroyBanner();
  isBannerLoaded = isBannerShown = false;
}

bool Ads_Manager::adsRemoved() const { return rw::prefs().getInt(keys::remove_ads, 0) != 0; }

// Video is initialized even when ads are removed, because rewarded videos stay available; the two
// requests below check the preference themselves.
void Ads_Manager::InitializeAds() {
  recordAd("InitializeAds");
  isInitialized = true;
  rw::Services::video().initialize(videoGameId, testMode);
  rw::Services::banner().initialize(bannerAppId);
  requestBanner();
  requestInterstitial();
}

void Ads_Manager::requestBanner() {
  if (adsRemoved()) return;
  // The callback can run after this component is gone, so it holds a weak reference and checks it.
  rw::Weak<Ads_Manager> self = this;
  rw::Services::banner().loadBanner(bannerUnitId, kBannerWidth, kBannerHeight, kBannerAnchor,
                                    [self] {
                                      // The first load only prepares the banner: keep it hidden.
                                      if (!self || self->isBannerLoaded) return;
                                      // Later loads return before this line, so a banner already
                                      // on screen is not hidden again.
                                      rw::Services::banner().hideBanner();
                                      self->isBannerLoaded = true;
                                      self->isBannerShown = false;
                                    });
}

void Ads_Manager::requestInterstitial() {
  if (adsRemoved()) return;
  rw::Weak<Ads_Manager> self = this;
  // Closing an interstitial requests the next, so the chain goes on until ads are removed or this
  // component is gone.
  rw::Services::banner().loadInterstitial(interstitialUnitId, [self] {
    // Closed: have the next one ready.
    if (!self) return;
    self->isInterstitialLoaded = false;
    self->requestInterstitial();
  });
  isInterstitialLoaded = rw::Services::banner().interstitialLoaded();
}

void Ads_Manager::ShowLargeZorpaBanner() {
  recordAd("ShowLargeZorpaBanner");
  if (adsRemoved() || !rw::Reachability::internetReachable()) return;
  // After an offline start, the first call with a connection only initializes and shows nothing; a
  // later call shows the banner once it has loaded.
  if (!isInitialized) {
    InitializeAds();
    return;
  }
  if (!isBannerLoaded) return;
  rw::Services::banner().showBanner();
  isBannerShown = true;
}

void Ads_Manager::HideLargeZorpaBanner() {
  recordAd("HideLargeZorpaBanner");
  if (adsRemoved() || !isBannerLoaded) return;
  if (!isInitialized) {
    InitializeAds();
    return;
  }
  rw::Services::banner().hideBanner();
  isBannerShown = false;
}

void Ads_Manager::ShowInterstitial() {
  recordAd("ShowInterstitial");
  if (adsRemoved() || !rw::Reachability::internetReachable()) return;
  if (!isInitialized) {
    InitializeAds();
    return;
  }
  // Asks the service rather than trusting isInterstitialLoaded, which is sampled right after the
  // request and so can miss a load that finishes later.
  if (!rw::Services::banner().interstitialLoaded()) return;
  isInterstitialLoaded = false;
  rw::Services::banner().showInterstitial();
}

bool Ads_Manager::isNivraRewardedAvailable() {
  const bool ready = rw::Services::video().isReady("rewardedVideo");
  recordAd("isNivraRewardedAvailable", nlohmann::json::array({ready}));
  return ready;
}

void Ads_Manager::ShowNivraVideoAd() {
  recordAd("ShowNivraVideoAd");
  if (adsRemoved()) return;
  if (!rw::Services::video().isReady("video")) return;
  rw::Services::video().show("video", {});
}

// Does not check remove_ads, so players who removed ads can still earn gold.
void Ads_Manager::ShowNivraRewardedVideoAd() {
  recordAd("ShowNivraRewardedVideoAd");
  if (!rw::Services::video().isReady("rewardedVideo")) return;
  rw::Services::video().show("rewardedVideo", [](rw::AdOutcome outcome) {
    recordAd("RewardedVideoResult", nlohmann::json::array({rw::adOutcomeName(outcome)}));
    switch (outcome) {
      case rw::AdOutcome::Finished:
        // A missing balance counts as 0, and only a finished video pays: 20 gold becomes 25, while
        // a skipped or failed one leaves it at 20.
        rw::prefs().setInt(keys::gold, rw::prefs().getInt(keys::gold, 0) + kRewardGold);
        rw::prefs().save();  // a granted reward must not be lost to a kill
        break;
      case rw::AdOutcome::Skipped:
        rw::log::info("Video was skipped.");
        break;
      case rw::AdOutcome::Failed:
        rw::log::info("Video failed to show.");
        break;
      case rw::AdOutcome::None:
        break;
    }
  });
}

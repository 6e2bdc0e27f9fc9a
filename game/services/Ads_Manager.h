#pragma once
// Banner, interstitial and video adverts over the engine's ad networks. One process-wide
// instance: the first one created survives scene loads, a later copy destroys its own object.
// Every call returns at once and never reports failure; the rewarded result reaches the game
// only through the "gold" key. Every call is written to the services log ("ads").
#include <string>

#include "engine/core/World.h"

class Ads_Manager : public rw::Component {
  RW_COMPONENT(Ads_Manager)
 public:
  static inline rw::Weak<Ads_Manager> Instance;

  // Network ids, from content/services.json at creation (test mode swaps in the banner
  // network's public test units).
  std::string bannerAppId;
  std::string bannerUnitId;
  std::string interstitialUnitId;
  std::string videoGameId;
  bool testMode = false;

  bool isInitialized = false;
  bool isBannerLoaded = false;  // the banner has loaded once
  bool isBannerShown = false;
  bool isInterstitialLoaded = false;

  void InitializeAds();
  void ShowLargeZorpaBanner();
  void HideLargeZorpaBanner();
  void ShowInterstitial();
  bool isNivraRewardedAvailable();
  void ShowNivraVideoAd();
  // Finished: "gold" += 5. Skipped: logs "Video was skipped.". Failed: "Video failed to show.".
  void ShowNivraRewardedVideoAd();

  void onCreate() override;
  void onStart() override;
  void onApplicationQuit() override;

  static void describe(rw::TypeBuilder<Ads_Manager>& t) {
    t.field("bannerAppId", &Ads_Manager::bannerAppId)
        .field("bannerUnitId", &Ads_Manager::bannerUnitId)
        .field("interstitialUnitId", &Ads_Manager::interstitialUnitId)
        .field("videoGameId", &Ads_Manager::videoGameId)
        .field("testMode", &Ads_Manager::testMode)
        .field("isInitialized", &Ads_Manager::isInitialized)
        .field("isBannerLoaded", &Ads_Manager::isBannerLoaded)
        .field("isBannerShown", &Ads_Manager::isBannerShown)
        .field("isInterstitialLoaded", &Ads_Manager::isInterstitialLoaded)
        .method("InitializeAds", &Ads_Manager::InitializeAds)
        .method("ShowLargeZorpaBanner", &Ads_Manager::ShowLargeZorpaBanner)
        .method("HideLargeZorpaBanner", &Ads_Manager::HideLargeZorpaBanner)
        .method("ShowInterstitial", &Ads_Manager::ShowInterstitial)
        .method("ShowNivraVideoAd", &Ads_Manager::ShowNivraVideoAd)
        .method("ShowNivraRewardedVideoAd", &Ads_Manager::ShowNivraRewardedVideoAd);
  }

 private:
  bool isCopy_ = false;
  bool adsRemoved() const;
  void requestBanner();
  void requestInterstitial();
};

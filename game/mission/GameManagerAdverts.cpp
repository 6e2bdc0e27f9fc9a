#include "game/mission/GameManager.h"

#include "engine/core/Log.h"
#include "game/services/Ads_Manager.h"

// [SECTION] Adverts: video and interstitial in turn, each followed by the large banner.

void GameManager::adsAlternation() {
  Ads_Manager* ads = Ads_Manager::Instance.get();
  if (!ads) {
    rw::log::warn("mission: no Ads_Manager; advert {} skipped", ads_num);
    return;
  }
  if (ads_num == 1) {
    ads->ShowNivraVideoAd();
    ads_num = 2;
  } else if (ads_num == 2) {
    ads->ShowInterstitial();
    ads_num = 1;
  }
  ads->ShowLargeZorpaBanner();
}

// The large banner belongs to the pause and result screens: play never runs under it.
void GameManager::hideBanner() {
  if (Ads_Manager* ads = Ads_Manager::Instance.get()) ads->HideLargeZorpaBanner();
}

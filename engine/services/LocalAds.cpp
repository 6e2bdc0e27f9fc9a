/*
 * Simulates two advert networks in process: one for banners and interstitials, one for plain and
 * rewarded videos. Each must be initialized before it accepts requests. A banner is a small record
 * with loaded and visible flags, while interstitials and videos share the single full-screen slot
 * full_. startFull() fills that slot, advance() runs its countdown, and either advance() or
 * close() empties it through finishFull(), which reports the outcome. overlays() hands out copies
 * of the current state.
 */
#include "engine/core/Log.h"
#include "engine/services/LocalServices.h"
#include "engine/store/Prefs.h"

namespace rw {
namespace {
// Adverts advance in unscaled time, so the world that runs the frames must step the services.
void ensureTicking() {
  if (World* w = World::current()) w->system<ServicesSystem>();
}
}  // namespace

void LocalAds::initialize(const std::string& appId) {
  bannerNetworkUp_ = true;
  log::info("ads: banner network started ({})", appId);
}

void LocalAds::loadBanner(const std::string& unitId, int width, int height,
                          const std::string& anchor, std::function<void()> onLoaded) {
  // When the network is down the call ends here: an earlier banner stays as it was and onLoaded is
  // not called.
  if (!bannerNetworkUp_ || !Reachability::internetReachable()) return;
  banner_ = AdOverlay{};
  banner_.id = nextId_++;
  banner_.kind = AdKind::Banner;
  banner_.unit = unitId;
  banner_.width = width;
  banner_.height = height;
  banner_.anchor = anchor;
  banner_.closeEnabled = false;
  bannerLoaded_ = true;
  bannerVisible_ = false;
  // The flags are set before the callback runs, so a callback that calls showBanner() finds the
  // banner loaded.
  bannerOnLoaded_ = std::move(onLoaded);
  // A house banner is ready at once; the callback still comes from the network's side.
  if (bannerOnLoaded_) bannerOnLoaded_();
}

void LocalAds::showBanner() {
  if (bannerLoaded_) bannerVisible_ = true;
}
void LocalAds::hideBanner() { bannerVisible_ = false; }
void LocalAds::destroyBanner() {
  bannerLoaded_ = false;
  bannerVisible_ = false;
  bannerOnLoaded_ = nullptr;
}

void LocalAds::loadInterstitial(const std::string& unitId, std::function<void()> onClosed) {
  if (!bannerNetworkUp_ || !Reachability::internetReachable()) return;
  interstitialUnit_ = unitId;
  interstitialOnClosed_ = std::move(onClosed);
  interstitialLoaded_ = true;
}

bool LocalAds::interstitialLoaded() const { return interstitialLoaded_; }

void LocalAds::showInterstitial() {
  // A second full-screen advert is refused here without using up the load, so it can still be
  // shown later.
  if (!interstitialLoaded_ || full_) return;
  interstitialLoaded_ = false;  // one load, one show
  // Copied into the lambda because loadInterstitial() may replace the member while this advert is
  // still showing.
  auto closed = interstitialOnClosed_;
  startFull(AdKind::Interstitial, interstitialUnit_, [closed](AdOutcome) {
    if (closed) closed();
  });
}

void LocalAds::initialize(const std::string& gameId, bool testMode) {
  videoNetworkUp_ = true;
  videoTestMode_ = testMode;
  log::info("ads: video network started ({}{})", gameId, testMode ? ", test mode" : "");
}

bool LocalAds::isReady(const std::string& placement) const {
  return videoNetworkUp_ && !full_ && Reachability::internetReachable() &&
         (placement == "video" || placement == "rewardedVideo");
}

void LocalAds::show(const std::string& placement, std::function<void(AdOutcome)> done) {
  // isReady() is false while full_ is occupied, so a second request fails at once and its callback
  // runs before show() returns.
  if (!isReady(placement)) {
    if (done) done(AdOutcome::Failed);
    return;
  }
  startFull(placement == "rewardedVideo" ? AdKind::RewardedVideo : AdKind::Video, placement,
            std::move(done));
}

float LocalAds::durationOf(AdKind kind) const {
  switch (kind) {
    case AdKind::Interstitial:
      return static_cast<float>(ServiceSettings::number("/ads/durations/interstitial", 5));
    case AdKind::Video:
      return static_cast<float>(ServiceSettings::number("/ads/durations/video", 10));
    case AdKind::RewardedVideo:
      return static_cast<float>(ServiceSettings::number("/ads/durations/rewardedVideo", 15));
    case AdKind::Banner:
      return 0;
  }
  return 0;
}

void LocalAds::startFull(AdKind kind, const std::string& unit,
                         std::function<void(AdOutcome)> done) {
  ensureTicking();
  Full f;
  f.overlay.id = nextId_++;
  f.overlay.kind = kind;
  f.overlay.unit = unit;
  f.overlay.visible = true;
  // A negative setting counts as 0, which makes the advert closable from the start.
  f.overlay.duration = std::max(0.f, durationOf(kind));
  f.overlay.countdown = f.overlay.duration;
  f.overlay.closeEnabled = f.overlay.countdown <= 0;
  f.overlay.testMode = videoTestMode_;
  f.overlay.outcome = AdOutcome::Finished;
  // The outcome of a rewarded video is chosen by a preference when it starts, so changing the
  // preference midway has no effect on the one showing. Other kinds are set to Finished.
  if (kind == AdKind::RewardedVideo)
    f.overlay.outcome =
        parseAdOutcome(prefs().getString(kOutcomeKey, adOutcomeName(AdOutcome::Finished)));
  f.done = std::move(done);
  // A video that is going to fail does so before anything is shown.
  if (f.overlay.outcome == AdOutcome::Failed) {
    if (f.done) f.done(AdOutcome::Failed);
    return;
  }
  log::info("ads: showing {} '{}' for {} s", adKindName(kind), unit, f.overlay.duration);
  full_ = std::move(f);
}

void LocalAds::finishFull(AdOutcome outcome) {
  if (!full_) return;
  // The slot is emptied before the callback runs, so the callback can start the next advert. The
  // callback is moved out first because reset() destroys it.
  auto done = std::move(full_->done);
  full_.reset();
  if (done) done(outcome);
}

void LocalAds::close(uint64_t id) {
  // Ids come from one counter shared with banners, so a late close for an earlier advert does not
  // match the current one.
  if (!full_ || full_->overlay.id != id) return;
  const AdOverlay& o = full_->overlay;
  if (o.kind == AdKind::RewardedVideo) {
    // Closing a rewarded video before its end forfeits the reward.
    finishFull(o.closeEnabled ? o.outcome : AdOutcome::Skipped);
    return;
  }
  // Interstitials and plain videos ignore a close until the countdown has ended.
  if (!o.closeEnabled) return;
  finishFull(AdOutcome::Finished);
}

void LocalAds::advance(float unscaledSeconds) {
  if (!full_) return;
  AdOverlay& o = full_->overlay;
  // With a 5 s advert and 2 s steps the countdown goes 3, 1, 0; the last step enables closing.
  if (o.countdown > 0) o.countdown = std::max(0.f, o.countdown - unscaledSeconds);
  if (o.countdown <= 0 && !o.closeEnabled) o.closeEnabled = true;
  // Without a user to press close, the advert ends in that same step; in interactive mode it waits
  // for close().
  if (o.closeEnabled && !interactive_) finishFull(o.outcome);
}

std::vector<AdOverlay> LocalAds::overlays() const {
  std::vector<AdOverlay> out;
  if (bannerLoaded_) {
    AdOverlay b = banner_;
    b.visible = bannerVisible_;
    out.push_back(b);
  }
  if (full_) out.push_back(full_->overlay);
  return out;
}

}  // namespace rw

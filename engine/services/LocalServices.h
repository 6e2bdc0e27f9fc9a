#pragma once
// Offline implementations of the platform services.
//
// Adverts are house adverts, kept as a model (AdOverlay) the desktop backend draws. Headless
// (not interactive) a full-screen advert ends by itself after its duration in unscaled time;
// interactive (desktop) it waits for the player's close once the countdown has run out. A
// rewarded video ends as the setting "adsRewardedOutcome" says ("finished" by default,
// "skipped", "failed"); closing it interactively before the countdown ends skips it.
// Nothing is ready and nothing loads while Reachability says there is no internet.
//
// Analytics rows and achievements go to `analytics.db` beside the settings store's file (its own
// file, so the two never wait on each other's locks); in memory when the store has no file.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/services/Services.h"

namespace rw {

struct AdOverlay {
  uint64_t id = 0;
  AdKind kind = AdKind::Banner;
  std::string unit;  // unit id or placement name
  bool visible = false;
  float duration = 0;   // seconds of the advert (0 for a banner: shown until hidden)
  float countdown = 0;  // seconds left before the close button works
  bool closeEnabled = false;
  AdOutcome outcome = AdOutcome::None;  // what the advert will report (rewarded: as configured)
  int width = 0, height = 0;            // banner size in points
  std::string anchor;                   // banner anchor, e.g. "bottom-left"
  bool testMode = false;
};

class LocalAds : public BannerAdNetwork, public VideoAdNetwork {
 public:
  static constexpr const char* kOutcomeKey = "adsRewardedOutcome";

  void initialize(const std::string& appId) override;
  void loadBanner(const std::string& unitId, int width, int height, const std::string& anchor,
                  std::function<void()> onLoaded) override;
  void showBanner() override;
  void hideBanner() override;
  void destroyBanner() override;
  void loadInterstitial(const std::string& unitId, std::function<void()> onClosed) override;
  bool interstitialLoaded() const override;
  void showInterstitial() override;

  void initialize(const std::string& gameId, bool testMode) override;
  bool isReady(const std::string& placement) const override;
  void show(const std::string& placement, std::function<void(AdOutcome)> done) override;

  // [SECTION] Model for the backends
  // The banner (when loaded) and the full-screen advert showing, if any.
  std::vector<AdOverlay> overlays() const;
  bool fullScreenShowing() const { return full_.has_value(); }
  // The player's close (or skip) of a full-screen advert; ignored for unknown ids and, for
  // interstitials and plain videos, before the close button is enabled.
  void close(uint64_t id);
  // Desktop: true. Headless: false (adverts end by themselves).
  void setInteractive(bool interactive) { interactive_ = interactive; }
  // Seconds of each full-screen kind (settings "/ads/durations/..." override the defaults).
  float durationOf(AdKind kind) const;
  void advance(float unscaledSeconds);

 private:
  struct Full {
    AdOverlay overlay;
    std::function<void(AdOutcome)> done;
  };
  void startFull(AdKind kind, const std::string& unit, std::function<void(AdOutcome)> done);
  void finishFull(AdOutcome outcome);

  bool bannerNetworkUp_ = false, videoNetworkUp_ = false, videoTestMode_ = false;
  bool interactive_ = false;
  bool bannerLoaded_ = false, bannerVisible_ = false;
  AdOverlay banner_;
  std::function<void()> bannerOnLoaded_;
  bool interstitialLoaded_ = false;
  std::string interstitialUnit_;
  std::function<void()> interstitialOnClosed_;
  std::optional<Full> full_;
  uint64_t nextId_ = 1;
};

struct AnalyticsRow {
  int64_t id = 0;
  double t = 0;         // unscaled seconds since the run started
  double unixTime = 0;  // wall clock
  std::string name;
  nlohmann::json values;  // JSON object
};

class LocalAnalytics : public AnalyticsService {
 public:
  void event(const std::string& name, const nlohmann::json& values) override;
  // Every row of the current profile's analytics.db, oldest first.
  std::vector<AnalyticsRow> rows() const;
};

struct AchievementRow {
  std::string id;
  double progress = 0;
  double unixTime = 0;
};

class LocalGames : public GamesService {
 public:
  static constexpr const char* kSignedInKey = "gamesSignedIn";  // int, read as 1
  static constexpr const char* kLocalUser = "Local Pilot";
  bool signedIn() const override;
  std::string localUser() const override;
  void reportProgress(const std::string& id, double progress,
                      std::function<void(bool)> done) override;
  std::vector<AchievementRow> achievements() const;
};

struct Toast {
  uint64_t id = 0;
  std::string text;
  float remaining = 0;  // seconds
};

class LocalToasts : public ToastService {
 public:
  // Logs "Toast Created: " + text and keeps the toast for `seconds` of unscaled time.
  void show(const std::string& text, float seconds) override;
  const std::vector<Toast>& toasts() const { return toasts_; }
  void advance(float unscaledSeconds);

 private:
  std::vector<Toast> toasts_;
  uint64_t nextId_ = 1;
};

// [SECTION] In-app purchases
// The purchase dialog the desktop draws while a purchase waits for the player.
struct PurchaseDialog {
  uint64_t id = 0;
  std::string transactionId, productId, title, price;
  float shownFor = 0;  // unscaled seconds
};

// The local store. Products and prices come from content/services.json ("/purchases/products":
// id -> {"title", "price"}); a registered id it does not list is unavailable. Every transaction
// is a row of the ledger in purchases.db beside the settings store (open, paid, consumed,
// cancelled, declined); a paid row stays deliverable until the game confirms it.
// Headless (not interactive) the dialog answers itself after kDialogSeconds of unscaled time as
// the setting "purchaseOutcome" says: "complete" (default), "cancel" or "fail". Interactive
// (desktop) it waits for the player's answer; a buy is declined when the setting says "fail".
class LocalPurchases : public PurchaseService {
 public:
  static constexpr const char* kOutcomeKey = "purchaseOutcome";
  static constexpr float kDialogSeconds = 1.0f;
  enum class Answer { Buy, Cancel };

  struct LedgerRow {
    std::string transactionId, productId, state, receipt;
  };

  void initialize(const std::vector<std::string>& productIds, PurchaseListener* listener) override;
  void detach(PurchaseListener* listener) override;
  bool initialized() const override { return initialized_; }
  const StoreProduct* product(const std::string& id) const override;
  void purchase(const std::string& productId) override;
  bool verify(const PurchaseReceipt& purchase) const override;
  void confirm(const std::string& transactionId) override;

  // [SECTION] Model for the backends
  const PurchaseDialog* dialog() const { return dialog_ ? &*dialog_ : nullptr; }
  // The player's answer to the dialog `id`; ignored for any other id.
  void answer(uint64_t id, Answer a);
  void setInteractive(bool interactive) { interactive_ = interactive; }
  void advance(float unscaledSeconds);
  // Every transaction, oldest first.
  std::vector<LedgerRow> ledger() const;

 private:
  void finish(Answer a, bool declined);
  void deliverPaid();

  bool initialized_ = false;
  bool interactive_ = false;
  PurchaseListener* listener_ = nullptr;
  std::vector<StoreProduct> products_;
  std::optional<PurchaseDialog> dialog_;
  uint64_t nextDialog_ = 1;
};

// The local implementations currently in use, or null when a platform replaced them.
LocalAds* localAds();
LocalAnalytics* localAnalytics();
LocalGames* localGames();
LocalToasts* localToasts();
LocalPurchases* localPurchases();

// The analytics.db in use (empty when in memory); closes and reopens when the settings store
// moves to another folder.
std::filesystem::path analyticsDbFile();

}  // namespace rw

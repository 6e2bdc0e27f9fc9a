#pragma once
// Platform services the game asks for (adverts, analytics, games service, toasts, in-app
// purchases, reachability, opening a URL), as interfaces with local implementations that work
// offline (LocalServices.h). Process-wide, main thread only. Implementations record nothing in the
// services log: the game-side wrappers record each call under the name the game uses.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/World.h"

namespace rw {

// [SECTION] Adverts
enum class AdKind { Banner, Interstitial, Video, RewardedVideo };
enum class AdOutcome { None, Finished, Skipped, Failed };
const char* adKindName(AdKind kind);     // "banner", "interstitial", "video", "rewardedVideo"
const char* adOutcomeName(AdOutcome o);  // "none", "finished", "skipped", "failed"
AdOutcome parseAdOutcome(std::string_view text);  // unknown text gives Finished

// Banner and interstitial network. Loads complete at once offline; callbacks run on the main
// loop, during a later frame or inside the call.
class BannerAdNetwork {
 public:
  virtual ~BannerAdNetwork() = default;
  virtual void initialize(const std::string& appId) = 0;
  // Loads (or reloads) the one banner, hidden; onLoaded runs when it has loaded.
  virtual void loadBanner(const std::string& unitId, int width, int height,
                          const std::string& anchor, std::function<void()> onLoaded) = 0;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void destroyBanner() = 0;
  // onClosed runs when the shown interstitial is closed.
  virtual void loadInterstitial(const std::string& unitId, std::function<void()> onClosed) = 0;
  virtual bool interstitialLoaded() const = 0;
  virtual void showInterstitial() = 0;
};

// Video network with named placements ("video", "rewardedVideo").
class VideoAdNetwork {
 public:
  virtual ~VideoAdNetwork() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isReady(const std::string& placement) const = 0;
  // `done` runs once with the outcome when the video ends (Failed at once when not ready).
  virtual void show(const std::string& placement, std::function<void(AdOutcome)> done) = 0;
};

// [SECTION] Analytics
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // A custom event: name plus a JSON object of values (may be empty).
  virtual void event(const std::string& name,
                     const nlohmann::json& values = nlohmann::json::object()) = 0;
  // The standard progression events, recorded as "level_start" / "level_complete" /
  // "level_fail" {"level": n} and "tutorial_start" / "tutorial_skip" / "tutorial_complete" /
  // "tutorial_step" {"step": n}.
  void levelStart(int level) { event("level_start", {{"level", level}}); }
  void levelComplete(int level) { event("level_complete", {{"level", level}}); }
  void levelFail(int level) { event("level_fail", {{"level", level}}); }
  void tutorialStart() { event("tutorial_start"); }
  void tutorialSkip() { event("tutorial_skip"); }
  void tutorialComplete() { event("tutorial_complete"); }
  void tutorialStep(int step) { event("tutorial_step", {{"step", step}}); }
};

// [SECTION] Games service
class GamesService {
 public:
  virtual ~GamesService() = default;
  virtual bool signedIn() const = 0;
  virtual std::string localUser() const = 0;  // empty when not signed in
  // Progress 0..100 of an achievement; `done` (may be empty) gets whether it was stored.
  virtual void reportProgress(const std::string& id, double progress,
                              std::function<void(bool)> done = {}) = 0;
};

// [SECTION] Toasts
class ToastService {
 public:
  virtual ~ToastService() = default;
  static constexpr float kLong = 3.5f;  // seconds on screen
  virtual void show(const std::string& text, float seconds = kLong) = 0;
};

// [SECTION] In-app purchases
// A product as the store sells it. `price` is the store's display text ("$0.99").
struct StoreProduct {
  std::string id;
  std::string title;
  std::string price;
  bool availableToPurchase = false;
};

enum class PurchaseFailure { NotInitialized, ProductUnavailable, UserCancelled, PaymentDeclined };
const char* purchaseFailureName(PurchaseFailure f);  // "NotInitialized", ... as written

// What the store hands over for a paid purchase. `receipt` is the store's own record of the
// transaction (JSON text); only the store can say whether it is genuine (verify()).
struct PurchaseReceipt {
  std::string transactionId;
  std::string productId;
  std::string receipt;
};

// The game's side of the store. Callbacks run on the main loop, inside the call or a later frame.
class PurchaseListener {
 public:
  virtual ~PurchaseListener() = default;
  virtual void onInitialized(const std::vector<StoreProduct>& products) = 0;
  virtual void onInitializeFailed(const std::string& reason) = 0;
  // A paid purchase. Return true once its goods are granted and saved: the store then consumes
  // it. False leaves it pending; the store delivers it again at the next initialisation, so a
  // purchase is never lost to a crash between payment and grant.
  virtual bool processPurchase(const PurchaseReceipt& purchase) = 0;
  virtual void onPurchaseFailed(const std::string& productId, PurchaseFailure reason) = 0;
};

class PurchaseService {
 public:
  virtual ~PurchaseService() = default;
  // Registers the products the game sells and the listener (which must detach() before it
  // goes). Delivers every paid purchase not yet consumed, after onInitialized.
  virtual void initialize(const std::vector<std::string>& productIds,
                          PurchaseListener* listener) = 0;
  virtual void detach(PurchaseListener* listener) = 0;
  virtual bool initialized() const = 0;
  // The registered product with this id, if the store knows it.
  virtual const StoreProduct* product(const std::string& id) const = 0;
  // Starts a purchase; the outcome reaches the listener.
  virtual void purchase(const std::string& productId) = 0;
  // The store's check of a receipt: a paid transaction of this product, not yet consumed, whose
  // receipt text is exactly the one the store issued.
  virtual bool verify(const PurchaseReceipt& purchase) const = 0;
  // Consumes a paid transaction (its goods were granted); it is never delivered again.
  virtual void confirm(const std::string& transactionId) = 0;
};

// [SECTION] Registry: the local implementations until a platform sets its own.
class Services {
 public:
  static BannerAdNetwork& banner();
  static VideoAdNetwork& video();
  static AnalyticsService& analytics();
  static GamesService& games();
  static ToastService& toasts();
  static PurchaseService& purchases();
  static void setBanner(std::shared_ptr<BannerAdNetwork> s);
  static void setVideo(std::shared_ptr<VideoAdNetwork> s);
  static void setAnalytics(std::shared_ptr<AnalyticsService> s);
  static void setGames(std::shared_ptr<GamesService> s);
  static void setToasts(std::shared_ptr<ToastService> s);
  static void setPurchases(std::shared_ptr<PurchaseService> s);
  // Fresh local implementations (tests): drops overlays, toasts and open connections.
  static void resetToLocal();
  // Advances the local adverts and toasts by real seconds. Called by ServicesSystem.
  static void advance(float unscaledSeconds);
};

// Steps the services in unscaled time, so adverts and toasts run while the game is paused at
// time scale 0. Made by the first service call that needs time (world.system<ServicesSystem>()).
class ServicesSystem : public System {
 public:
  explicit ServicesSystem(World& world) : world_(world) {}
  void beginFrame() override;

 private:
  World& world_;
};

// [SECTION] Reachability: the device's report, unless the setting "internetReachable" (int,
// read as 1) is 0, which plays a device without internet.
class Reachability {
 public:
  static constexpr const char* kSettingKey = "internetReachable";
  static NetworkReachability current();
  static bool internetReachable() { return current() != NetworkReachability::NotReachable; }
};

// [SECTION] Opening a URL: https only, handed to a launcher as an argument vector, never through
// a shell. Without a launcher (headless, tests) nothing is opened. Recorded as
// ("url", "OpenURL", [url]). False for a rejected address.
class UrlOpener {
 public:
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
  static bool open(const std::string& url);
  static bool isAllowed(std::string_view url);
  static void setLauncher(Launcher launcher);
  // The desktop's launcher: spawns `xdg-open URL` directly (posix_spawnp, no shell).
  static Launcher systemLauncher();
};

// [SECTION] Service settings: content/services.json (ids of the ad networks, the games service
// and store pages), read once. A missing or bad file logs an error and gives an empty object.
class ServiceSettings {
 public:
  static const nlohmann::json& all();
  // The string at a JSON pointer ("/ads/bannerAppId"), else `def`.
  static std::string string(const std::string& pointer, const std::string& def = {});
  static bool boolean(const std::string& pointer, bool def = false);
  static double number(const std::string& pointer, double def = 0);
  static void reload();
};

}  // namespace rw

/*
 * Holds the process-wide registry that decides which implementation answers each service call,
 * along with the checks around settings, reachability and opening addresses. Callers reach a
 * service through the Services getters, and a platform swaps one in with a setter. ServicesSystem
 * passes each frame's unscaled time to Services::advance(), which steps the local adverts, toasts
 * and purchases. The registry, the launcher and the settings cache are function-local statics,
 * built at first use and shared without locks.
 */
#include "engine/services/Services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/services/LocalServices.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"

extern char** environ;

namespace rw {

const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Video:
      return "video";
    case AdKind::RewardedVideo:
      return "rewardedVideo";
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // about an unhandled kind.
  return "banner";
}

const char* adOutcomeName(AdOutcome o) {
  switch (o) {
    case AdOutcome::None:
      return "none";
    case AdOutcome::Finished:
      return "finished";
    case AdOutcome::Skipped:
      return "skipped";
    case AdOutcome::Failed:
      return "failed";
  }
  return "none";
}

const char* purchaseFailureName(PurchaseFailure f) {
  switch (f) {
    case PurchaseFailure::NotInitialized:
      return "NotInitialized";
    case PurchaseFailure::ProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailure::UserCancelled:
      return "UserCancelled";
    case PurchaseFailure::PaymentDeclined:
      return "PaymentDeclined";
  }
  return "ProductUnavailable";
}

// Not a full inverse of adOutcomeName(): "none" comes back as Finished, as does a misspelt or
// differently cased word.
AdOutcome parseAdOutcome(std::string_view text) {
  if (text == "skipped") return AdOutcome::Skipped;
  if (text == "failed") return AdOutcome::Failed;
  return AdOutcome::Finished;
}

// [SECTION] Registry
namespace {
// The local objects must be declared before the interface pointers, because members initialise in
// declaration order and the pointers copy them. Banner and video start as the same LocalAds, so
// both networks share one full-screen advert. The local pointers stay here after a replacement,
// ready to be restored.
struct ServiceRegistry {
  std::shared_ptr<LocalAds> localAds = std::make_shared<LocalAds>();
  std::shared_ptr<LocalAnalytics> localAnalytics = std::make_shared<LocalAnalytics>();
  std::shared_ptr<LocalGames> localGames = std::make_shared<LocalGames>();
  std::shared_ptr<LocalToasts> localToasts = std::make_shared<LocalToasts>();
  std::shared_ptr<LocalPurchases> localPurchases = std::make_shared<LocalPurchases>();
  std::shared_ptr<BannerAdNetwork> banner = localAds;
  std::shared_ptr<VideoAdNetwork> video = localAds;
  std::shared_ptr<AnalyticsService> analytics = localAnalytics;
  std::shared_ptr<GamesService> games = localGames;
  std::shared_ptr<ToastService> toasts = localToasts;
  std::shared_ptr<PurchaseService> purchases = localPurchases;
};
ServiceRegistry& reg() {
  static ServiceRegistry r;
  return r;
}
}  // namespace

BannerAdNetwork& Services::banner() { return *reg().banner; }
VideoAdNetwork& Services::video() { return *reg().video; }
AnalyticsService& Services::analytics() { return *reg().analytics; }
GamesService& Services::games() { return *reg().games; }
ToastService& Services::toasts() { return *reg().toasts; }
PurchaseService& Services::purchases() { return *reg().purchases; }
bool Services::fullScreenAdShowing() {
  return banner().fullScreenShowing() || video().fullScreenShowing();
}
// Null puts the local implementation back; the other setters follow the same rule.
void Services::setBanner(std::shared_ptr<BannerAdNetwork> s) {
  reg().banner = s ? std::move(s) : reg().localAds;
}
void Services::setVideo(std::shared_ptr<VideoAdNetwork> s) {
  reg().video = s ? std::move(s) : reg().localAds;
}
void Services::setAnalytics(std::shared_ptr<AnalyticsService> s) {
  reg().analytics = s ? std::move(s) : reg().localAnalytics;
}
void Services::setGames(std::shared_ptr<GamesService> s) {
  reg().games = s ? std::move(s) : reg().localGames;
}
void Services::setToasts(std::shared_ptr<ToastService> s) {
  reg().toasts = s ? std::move(s) : reg().localToasts;
}
void Services::setPurchases(std::shared_ptr<PurchaseService> s) {
  reg().purchases = s ? std::move(s) : reg().localPurchases;
}
// Replaces platform implementations as well as local ones. References from the getters and
// pointers from localAds() and its siblings must not be kept across this call.
void Services::resetToLocal() { reg() = ServiceRegistry{}; }

// Steps the local objects even while a platform implementation is in use, so what they still hold
// runs out.
void Services::advance(float unscaledSeconds) {
  reg().localAds->advance(unscaledSeconds);
  reg().localToasts->advance(unscaledSeconds);
  reg().localPurchases->advance(unscaledSeconds);
}

// One object serves two roles, so it counts as in use while either still points to it; replacing
// only the banner network does not give null.
LocalAds* localAds() {
  return reg().banner == reg().localAds || reg().video == reg().localAds ? reg().localAds.get()
                                                                         : nullptr;
}
LocalAnalytics* localAnalytics() {
  return reg().analytics == reg().localAnalytics ? reg().localAnalytics.get() : nullptr;
}
LocalGames* localGames() {
  return reg().games == reg().localGames ? reg().localGames.get() : nullptr;
}
LocalPurchases* localPurchases() {
  return reg().purchases == reg().localPurchases ? reg().localPurchases.get() : nullptr;
}
LocalToasts* localToasts() {
  return reg().toasts == reg().localToasts ? reg().localToasts.get() : nullptr;
}

void ServicesSystem::beginFrame() { Services::advance(world_.time().unscaledDeltaTime()); }

// [SECTION] Reachability
NetworkReachability Reachability::current() {
  // Only 0 forces the offline answer; any other value leaves the decision to the device.
  if (prefs().getInt(kSettingKey, 1) == 0) return NetworkReachability::NotReachable;
  return Device::reachability();
}

// [SECTION] URLs
namespace {
UrlOpener::Launcher& launcher() {
  static UrlOpener::Launcher l;
  return l;
}
}  // namespace

bool UrlOpener::isAllowed(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return false;
  // Control characters and spaces never belong in an address we hand to another program.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool UrlOpener::open(const std::string& url) {
  // Recorded before the check, so refused addresses appear in the log too.
  ServicesLog::record("url", "OpenURL", nlohmann::json::array({url}));
  if (!isAllowed(url)) {
    log::warn("url: refused to open '{}': only https addresses are opened", url);
    return false;
  }
  // True here means the address was accepted, not that anything opened.
  if (!launcher()) {
    log::info("url: would open {}", url);
    return true;
  }
  return launcher()({"xdg-open", url});
}

void UrlOpener::setLauncher(Launcher l) { launcher() = std::move(l); }

UrlOpener::Launcher UrlOpener::systemLauncher() {
  return [](const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow from `argv`, which outlives the spawn call; the const_cast only
    // satisfies the C signature.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The spawn call finds the end of the arguments by this null.
    args.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value, not errno, so strerror() gets `rc`.
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
      log::warn("url: could not start {}: {}", argv[0], std::strerror(rc));
      return false;
    }
    // The opener hands the address to the desktop and exits at once; reap it.
    int status = 0;
    // Waits for the child to exit, so it does not linger as a zombie; its exit status does not
    // affect the result.
    waitpid(pid, &status, 0);
    return true;
  };
}

// [SECTION] Settings
namespace {
nlohmann::json& settingsCache() {
  static nlohmann::json j;
  return j;
}
bool& settingsLoaded() {
  static bool b = false;
  return b;
}

}  // namespace

const nlohmann::json& ServiceSettings::all() {
  if (!settingsLoaded()) {
    // Set before loading, so a missing or bad file is logged once and not read again until
    // reload().
    settingsLoaded() = true;
    settingsCache() = nlohmann::json::object();
    try {
      const std::filesystem::path root = Content::rootOf(World::current());
      ContentDoc doc =
          loadContentFile(root / "services.json", Content::displayName(root, "services.json"));
      if (doc.root.is_object())
        settingsCache() = stripHidden(doc.root);
      else
        log::error("{}:1: expected an object", doc.file);
    } catch (const std::exception& e) {
      log::error("{}", e.what());
    }
  }
  return settingsCache();
}

// Only clears the flag: the old values stay in the cache until the next all() replaces them, which
// also changes what earlier references from all() see.
void ServiceSettings::reload() { settingsLoaded() = false; }

// A missing key and a value of another type both give `def`, so a number is not turned into text.
// The pointer must be empty or start with "/", otherwise json_pointer throws.
std::string ServiceSettings::string(const std::string& pointer, const std::string& def) {
  const nlohmann::json& j = all();
  auto p = nlohmann::json::json_pointer(pointer);
  if (j.contains(p) && j.at(p).is_string()) return j.at(p).get<std::string>();
  return def;
}

bool ServiceSettings::boolean(const std::string& pointer, bool def) {
  const nlohmann::json& j = all();
  auto p = nlohmann::json::json_pointer(pointer);
  if (j.contains(p) && j.at(p).is_boolean()) return j.at(p).get<bool>();
  return def;
}

double ServiceSettings::number(const std::string& pointer, double def) {
  const nlohmann::json& j = all();
  auto p = nlohmann::json::json_pointer(pointer);
  // Integers count as numbers too, so 5 in the file reads as 5.0.
  if (j.contains(p) && j.at(p).is_number()) return j.at(p).get<double>();
  return def;
}

}  // namespace rw

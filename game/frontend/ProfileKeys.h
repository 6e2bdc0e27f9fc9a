#pragma once
// Every settings-store key the game uses, declared once so no spelling drifts. Keys are
// case-sensitive: "Controller", "controller", "control" and "controllerType" are four keys.
// Each comment gives the type and the first-run default (who writes it), or the default readers
// pass ("read as"). Components read and write the keys themselves, where their behaviour says.
#include <array>
#include <string>
#include <string_view>

namespace keys {

// [SECTION] Main menu and missions

// int; 5000, written by the main menu at creation. Cash (soft currency).
inline constexpr const char* dollor = "dollor";
inline constexpr int kDefaultDollor = 5000;
// int; read as 0. Premium currency; a finished rewarded video adds 5.
inline constexpr const char* gold = "gold";
// int; no default (developer reset writes 0). Read by nothing.
inline constexpr const char* diamond = "diamond";
// int; read as 0. Catalogue index 0..7 of the selected helicopter.
inline constexpr const char* currentheli = "currentheli";
// int; no default. Position of the selected helicopter among the unlocked ones.
inline constexpr const char* tempcurrentheli = "tempcurrentheli";

// string "yes"/"no"; when "0isLocked" is missing the catalogue writes "no" for 0 and "yes" for
// 1..30. Read as "no" for entry 0 and "yes" for the others.
inline std::string lockKey(int entry) { return std::to_string(entry) + "isLocked"; }
inline constexpr int kLockKeyCount = 31;  // entries 0..30 get a lock key; only 0..7 are read

// int; read as 0. Upgrade level of one property of helicopter n: n in decimal, then the name.
inline constexpr std::array<const char*, 20> heliUpgradeProperties = {
    "HeliSpeed",
    "HeliArmor",
    "HeliRadar",
    "HeliTurnRate",
    "MachineGunPenetration",
    "MachineGunReloadTime",
    "MachineGunAttackDistance",
    "MachineGunClipSize",
    "SmallMissilePenetration",
    "SmallMissileDamageArea",
    "SmallMissileSpeed",
    "SmallMissileReloadTime",
    "MediumMissilePenetration",
    "MediumMissileDamageArea",
    "MediumMissileSpeed",
    "MediumMissileReloadTime",
    "BigMissilePenetration",
    "BigMissileDamageArea",
    "BigMissileSpeed",
    "BigMissileReloadTime",
};
inline std::string heliUpgradeKey(int heli, std::string_view property) {
  return std::to_string(heli) + std::string(property);
}

// int; 1, written by the main menu at creation whenever the stored value is below 1. Highest
// unlocked level, 1-based.
inline constexpr const char* unlockLevels = "unlockLevels";
// int; 0, written by the start-up loader when missing. 1 once the tutorial was skipped.
inline constexpr const char* IsTutorial = "IsTutorial";
// int; no default. 1 when the player left the tutorial scene for the menu.
inline constexpr const char* tutorial = "tutorial";
// int; 1, written by the start-up loader when missing. Flight input: 1 tilt, 2 joystick.
inline constexpr const char* Controller = "Controller";
// int; the main menu writes 1 on first run and 2 at every creation. Last HUD control scheme.
inline constexpr const char* control = "control";
// int; 1, written by the controller selector when missing.
inline constexpr const char* controllerType = "controllerType";
// float; read as 13. Up-down sensitivity of the mission settings panel.
inline constexpr const char* udsens = "udsens";
inline constexpr float kDefaultUdsens = 13.f;
// float; read as 1.15. Left-right sensitivity of the mission settings panel.
inline constexpr const char* lrsens = "lrsens";
inline constexpr float kDefaultLrsens = 1.15f;
// int; read as 0. 0 = sound on, non-zero = every sound effect and music off.
inline constexpr const char* sound = "sound";
// int; 1, written by the main menu at creation when missing. Radio chatter setting.
inline constexpr const char* isradio = "isradio";
// int; 15, written and flushed by the level values at creation when missing. Repairs left.
inline constexpr const char* repair = "repair";
inline constexpr int kDefaultRepair = 15;
// int; 0, written by the main menu at creation when missing. Next end-of-mission message.
inline constexpr const char* GameOverMsg = "GameOverMsg";
// int; 1, written by the mission at creation when missing. Rate dialog still due after level 3.
inline constexpr const char* level3rating = "level3rating";
// int; read as 0. The player has rated the game or has been asked.
inline constexpr const char* rate = "rate";
// int; no default (presence tested). The buy-suggestion panel has been shown once.
inline constexpr const char* buySug = "buySug";
// int; read as 0. Lifetime count of counted targets destroyed; flushed at each increment.
inline constexpr const char* countTarget = "countTarget";
// presence; no default, never written by the game. Present: the mission hides remove-ads buttons.
inline constexpr const char* DoNotShowAds = "DoNotShowAds";
// int; read as 0, never written by the game. Non-zero suppresses every banner and interstitial.
inline constexpr const char* remove_ads = "remove_ads";

// int; no default. Gold granted for the store transaction `tx`, written in the same save as the
// grant, so a transaction the store delivers again (after a kill) is never granted twice.
inline std::string grantedPurchaseKey(const std::string& tx) { return "purchase:" + tx; }

// [SECTION] Older front ends (same store, unrelated meanings)

// int; no default. Currency of the older main menu.
inline constexpr const char* coins = "coins";
// int; "heli0" = 1 written by the older menu when it reads 0; the aircraft menu's loader writes
// "heli0" = 1 and "heli1".."heli7" = 0 when missing. 1 when helicopter n is owned.
inline std::string heliOwnedKey(int heli) { return "heli" + std::to_string(heli); }
// int; no default. Helicopter and level (0-based) last chosen in the older main menu.
inline constexpr const char* cHeli = "cHeli";
inline constexpr const char* cLevel = "cLevel";
// int; no default. Highest level open in the older main menu.
inline constexpr const char* level = "level";
// int; 40, written by the older main menu when missing. Missile stock (+10 per purchase).
inline constexpr const char* totalmissiles = "totalmissiles";
inline constexpr int kDefaultTotalMissiles = 40;
// int; no default. Older-menu upgrade levels of helicopter n: n in decimal, then the name.
inline constexpr std::array<const char*, 3> legacyUpgradeProperties = {"bulletpower",
                                                                       "missilepower", "stealth"};
inline std::string legacyUpgradeKey(int heli, std::string_view property) {
  return std::to_string(heli) + std::string(property);
}
// int; the older main menu writes 1 after showing its privacy notice once.
inline constexpr const char* privacy = "privacy";
// int; no default. Non-zero hides the older main menu's remove-ads button.
inline constexpr const char* removead = "removead";
// int; 0, written by the aircraft menu's data loader when missing. Its two currencies.
inline constexpr const char* goldBar = "goldBar";
inline constexpr const char* cash = "cash";
// int; 0 (same loader). Aircraft selected in the aircraft menu.
inline constexpr const char* currentHeli = "currentHeli";
// int; 1 (same loader). Control scheme chosen in the aircraft menu.
inline constexpr const char* controller = "controller";
// int; 0 (same loader). Last level played as the aircraft menu records it.
inline constexpr const char* lastlevelplayed = "lastlevelplayed";
// int; 1 (same loader). Music switch of the aircraft menu.
inline constexpr const char* music = "music";
// string; "Low" (same loader). "Low", "Medium" or "High".
inline constexpr const char* graphics = "graphics";
// int; no default. Highest level reached in the level system panels.
inline constexpr const char* Level = "Level";
// string; no default. "unlocked" once level n was completed in the level system panels.
inline std::string levelUnlockedKey(int levelNumber) {
  return "Level" + std::to_string(levelNumber);
}
// string; no default. Play mode; the level system panels act only when it contains "Career".
inline constexpr const char* Mode = "Mode";

// [SECTION] Platform settings (read by the engine's local services, never written by the game)

// int; read as 1. 0 plays a device without internet (ads and reachability tests).
inline constexpr const char* internetReachable = "internetReachable";
// string; read as "finished". How the local rewarded video ends: "finished", "skipped", "failed".
inline constexpr const char* adsRewardedOutcome = "adsRewardedOutcome";
// int; read as 1. 0 plays a games service whose local user is not signed in.
inline constexpr const char* gamesSignedIn = "gamesSignedIn";

}  // namespace keys

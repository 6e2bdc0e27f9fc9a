#pragma once
// Achievements on the games service. The ids are settings (content/services.json,
// "achievements"); the names below are the setting names the game refers to.
//   achievements::UnlockAchievement(achievements::id(achievements::achievement_beginner_pilot));
// GameManager, MainMenuManagerNew and EnemyTankAI each offer UnlockAchievement(id) forwarding here.
#include <string>
#include <string_view>

namespace achievements {

inline constexpr const char* achievement_beginner_pilot = "achievement_beginner_pilot";
inline constexpr const char* achievement_fighter_pilot = "achievement_fighter_pilot";
inline constexpr const char* achievement_flight_pro = "achievement_flight_pro";
inline constexpr const char* achievement_pro_pilot = "achievement_pro_pilot";
inline constexpr const char* achievement_warrior_pilot = "achievement_warrior_pilot";
inline constexpr const char* achievement_destructive_pilot = "achievement_destructive_pilot";
inline constexpr const char* achievement_master_of_destruction =
    "achievement_master_of_destruction";
inline constexpr const char* achievement_pro_flight_handler = "achievement_pro_flight_handler";
inline constexpr const char* achievement_plane_soldier = "achievement_plane_soldier";
inline constexpr const char* leaderboard_talvex = "leaderboard_talvex";

// The configured id for a setting name above; the name itself (logged once) when not configured.
std::string id(std::string_view settingName);

// When the games service's local user is signed in, reports progress 100 for `id` and ignores
// the result; otherwise does nothing. Always written to the services log ("games").
void UnlockAchievement(const std::string& id);

}  // namespace achievements

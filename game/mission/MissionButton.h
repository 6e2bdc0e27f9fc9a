#pragma once
// The mission's HUD buttons by name. The numbers are what content (button events call
// GameManager.OnBtnClick with them) and scripts (`T button N`) use: never renumber.
// Pairs marked down/up are the press and release of a held trigger.
enum class MissionButton : int {
  Pause = 1,
  Restart = 2,
  Home = 3,
  Menu = 4,
  Resume = 5,
  ClickOnly = 6,  // the remove-ads button: its purchase is elsewhere
  GunDown = 7,
  GunUp = 8,
  FastMissileDown = 9,
  FastMissileUp = 10,
  Start = 11,
  Flares = 12,
  CloseRewardedAd = 13,
  RewardedAdNotReady = 14,
  OpenSettings = 15,
  CloseSettings = 16,
  BombDown = 17,
  BombUp = 18,
  Complete = 19,  // escort missions end on the player's word
  MediumMissileDown = 20,
  MediumMissileUp = 21,
  SlowMissileDown = 22,
  SlowMissileUp = 23,
  BuyFastMissiles = 24,
  RefillMissiles = 25,
  BuySlowMissiles = 26,
  CloseWatchVideo = 27,
  WatchVideo = 28,
  EmergencyRepair = 29,
  RestoreMissiles = 30,
  ControlScheme1 = 31,
  ControlScheme2 = 32,
  RadioToggle = 33,
  MusicToggle = 34,
  RewardedVideoHome = 35,
  RestoreMissilesToo = 36,  // a second button with the same effect as 30
  HeightUp = 37,
  HeightDown = 38,
};

inline constexpr int kFirstMissionButton = 1;
inline constexpr int kLastMissionButton = 38;

#pragma once
// Every sound of a scene except the helicopter engine: music, clicks, weapon launches, the
// missile alert, the low-health alarm, radio chatter and positional one-shots. One per scene,
// found by type. Everything obeys the sound settings (SoundSettings.h); chatter also obeys
// the radio setting. One-shots are copies of `audioSource` (an AudioSource plus
// AutoDestroySoundSource) that play once at a position and remove themselves.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

class GameManager;

class SoundManager : public rw::Component {
  RW_COMPONENT(SoundManager)
 public:
  rw::Weak<rw::AudioSource> BgMusic;
  rw::Weak<rw::AudioSource> buttonclick;
  rw::Weak<rw::AudioSource> typeclick;
  rw::Weak<rw::AudioSource> HeliAlarmSound;
  rw::Weak<rw::AudioSource> MissileAlertSnd;
  rw::Weak<rw::AudioSource> BulletFireSnd;
  rw::Weak<rw::AudioSource> BombFireSound;
  rw::Weak<rw::AudioSource> MissileFireSoundFast;
  rw::Weak<rw::AudioSource> MissileFireSoundMedium;
  rw::Weak<rw::AudioSource> MissileFireSoundSlow;
  rw::Weak<rw::AudioSource> RandomSoundSource;
  rw::Weak<rw::AudioSource> levelCompleted;
  rw::Weak<rw::Object> audioSource;  // one-shot template; unset: resources/Sounds/OneShotSource

  rw::ClipRef BulletHitSound;
  rw::ClipRef MissilePassingSound;
  rw::ClipRef SupplyReceiveSound;
  rw::ClipRef EmptyGunSound;
  rw::ClipRef ArtillarySound;
  rw::ClipRef EnemyMissileFireSound;
  rw::ClipRef NiceShotSound;
  rw::ClipRef TargetDestroyedSound;
  std::vector<rw::ClipRef> bulletPassingSound;
  std::vector<rw::ClipRef> BulletShootSound;
  std::vector<rw::ClipRef> BlastSound;
  std::vector<rw::ClipRef> GamePlayRandomSounds;

  bool ShouldPlayRandomSound = true;
  bool ShouldRepeatRndmSoundArray = false;
  float RandomSoundPlayDelay = 2;
  bool soundOn = true;
  bool IsShouldPlayBGMusic = true;
  bool IsRandmsnd = false;
  int loadedScene = 0;
  int IndexBulletShootSound = 0;
  std::vector<rw::ClipRef> RndmSoundList;
  float NiceShotSoundDelay = 0;
  // The scene's GameManager and the object tagged "Player", found at start.
  rw::Weak<GameManager> gameManager;
  rw::Weak<rw::Object> player;

  // [SECTION] Cues
  void PlayBGMusic();
  void PlayButtonSound();
  void PlayTypingSound();
  void PlayBulletFireSound();
  void PlayBombFireSound();
  // 11/12/13 start the fast/medium/slow launch source; 1/2/3 stop it; other values nothing.
  void PlayMissileFireSound(int aa);
  // 1 (and not muted) plays the alert unless playing; anything else, or muted, stops it.
  void PlayMissileAlertSound(int aaa);
  void PlayHeliAlarmSound(bool IsSoundPlay);
  void PlayNiceShotSound(rw::Vec3 position);
  void PlayTargetDestroyedSound(rw::Vec3 position);
  void PlayBulletHitSound(rw::Vec3 position);
  void PlayEnemyMissileFireSound(rw::Vec3 position);
  void PlayArtillarySound(rw::Vec3 position);
  void PlayBulletShootSound(rw::Vec3 position, float MinVol, float MaxVol);
  void PlayBlastSound(rw::Vec3 position);
  void PlayMissilePassingSound(rw::Vec3 position);
  void PlayBulletPassingSound(rw::Vec3 position);
  void PlaySupplyReceiveSound(rw::Vec3 position);
  void PlayEmptyGunSound(rw::Vec3 position);
  void playRandomSounds();  // does nothing
  // Radio chatter: one clip of RndmSoundList, without repetition (a delayed call by name).
  void RandomSoundPlay();

  // A one-shot copy of `audioSource` at `position`: loop off, the given clip, volume and pitch;
  // named when `name` is given; `pausable` hands it the GameManager so it follows the mission
  // state. Null when there is no template or no clip.
  rw::Object* PlayOneShot(const rw::ClipRef& clip, rw::Vec3 position, float volume, float pitch,
                          const std::string& name = {}, bool pausable = false);

  void onStart() override;  // first-enabled step
  void onUpdate() override;

  static void describe(rw::TypeBuilder<SoundManager>& t) {
    t.field("BgMusic", &SoundManager::BgMusic)
        .field("buttonclick", &SoundManager::buttonclick)
        .field("typeclick", &SoundManager::typeclick)
        .field("HeliAlarmSound", &SoundManager::HeliAlarmSound)
        .field("MissileAlertSnd", &SoundManager::MissileAlertSnd)
        .field("BulletFireSnd", &SoundManager::BulletFireSnd)
        .field("BombFireSound", &SoundManager::BombFireSound)
        .field("MissileFireSoundFast", &SoundManager::MissileFireSoundFast)
        .field("MissileFireSoundMedium", &SoundManager::MissileFireSoundMedium)
        .field("MissileFireSoundSlow", &SoundManager::MissileFireSoundSlow)
        .field("RandomSoundSource", &SoundManager::RandomSoundSource)
        .field("levelCompleted", &SoundManager::levelCompleted)
        .field("audioSource", &SoundManager::audioSource)
        .field("BulletHitSound", &SoundManager::BulletHitSound)
        .field("MissilePassingSound", &SoundManager::MissilePassingSound)
        .field("SupplyReceiveSound", &SoundManager::SupplyReceiveSound)
        .field("EmptyGunSound", &SoundManager::EmptyGunSound)
        .field("ArtillarySound", &SoundManager::ArtillarySound)
        .field("EnemyMissileFireSound", &SoundManager::EnemyMissileFireSound)
        .field("NiceShotSound", &SoundManager::NiceShotSound)
        .field("TargetDestroyedSound", &SoundManager::TargetDestroyedSound)
        .field("bulletPassingSound", &SoundManager::bulletPassingSound)
        .field("BulletShootSound", &SoundManager::BulletShootSound)
        .field("BlastSound", &SoundManager::BlastSound)
        .field("GamePlayRandomSounds", &SoundManager::GamePlayRandomSounds)
        .field("ShouldPlayRandomSound", &SoundManager::ShouldPlayRandomSound)
        .field("ShouldRepeatRndmSoundArray", &SoundManager::ShouldRepeatRndmSoundArray)
        .field("RandomSoundPlayDelay", &SoundManager::RandomSoundPlayDelay)
        .field("soundOn", &SoundManager::soundOn)
        .field("IsShouldPlayBGMusic", &SoundManager::IsShouldPlayBGMusic)
        .field("IsRandmsnd", &SoundManager::IsRandmsnd)
        .field("loadedScene", &SoundManager::loadedScene)
        .field("IndexBulletShootSound", &SoundManager::IndexBulletShootSound)
        .field("RndmSoundList", &SoundManager::RndmSoundList)
        .field("NiceShotSoundDelay", &SoundManager::NiceShotSoundDelay)
        .field("player", &SoundManager::player)
        .method("PlayBGMusic", &SoundManager::PlayBGMusic)
        .method("PlayButtonSound", &SoundManager::PlayButtonSound)
        .method("PlayTypingSound", &SoundManager::PlayTypingSound)
        .method("PlayBulletFireSound", &SoundManager::PlayBulletFireSound)
        .method("PlayBombFireSound", &SoundManager::PlayBombFireSound)
        .method("PlayMissileFireSound", &SoundManager::PlayMissileFireSound)
        .method("PlayMissileAlertSound", &SoundManager::PlayMissileAlertSound)
        .method("PlayHeliAlarmSound", &SoundManager::PlayHeliAlarmSound)
        .method("playRandomSounds", &SoundManager::playRandomSounds)
        .method("RandomSoundPlay", &SoundManager::RandomSoundPlay);
  }
};

/*
 * Steps a simulated world by hand, one fixed frame at a time, to check how the game's sound
 * manager starts, mutes, pauses and cleans up its cues. Most tests call build() for a manager
 * wired to short silent clips, request cues, advance time and then look at the sources or at the
 * one-shot copies left among the scene roots. The sound preference and the mission state are
 * changed between steps to see how cues react. The last test skips build() and loads the shipped
 * template instead, so it depends on the committed content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/store/Prefs.h"
#include "game/audio/AutoDestroySoundSource.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManager.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// At 1000 samples per second the sample count equals the length in milliseconds: 0.5 s gives 500
// zero samples. The name matters, because the chatter test reads it back through the clip's path()
// to tell clips apart.
rw::ClipRef clipOf(double seconds, const char* name) {
  auto c = std::make_shared<rw::AudioClip>();
  c->name = name;
  c->sampleRate = 1000;
  c->samples.assign(static_cast<size_t>(seconds * 1000), 0);
  return rw::ClipRef(std::shared_ptr<const rw::AudioClip>(c));
}

// A sound manager with a few sources, a one-shot template and a GameManager whose object stays
// inactive (no hooks run), so a test sets the mission state by hand.
class SoundTest : public rwtest::WorldTest {
 protected:
  void SetUp() override { world = std::make_unique<rw::World>(); }

  rw::AudioSource* source(const char* name, rw::ClipRef clip, bool loop = false) {
    rw::Object* o = world->createObject(name);
    auto* s = o->addComponent<rw::AudioSource>();
    // With automatic start off, a source that reports playing was started by a cue and not by
    // activation.
    s->playOnAwake = false;
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }

  SoundManager* build() {
    rw::Object* gmObj = world->createObject("Mission");
    gmObj->setActive(false);
    gm = gmObj->addComponent<GameManager>();
    gm->CurrentGameState = GameManager::GameState::GamePlay;

    rw::Object* t = world->createTemplate("OneShot");
    auto* ts = t->addComponent<rw::AudioSource>();
    ts->playOnAwake = false;
    t->addComponent<AutoDestroySoundSource>()->source = ts;

    rw::Object* o = world->createObject("SoundManager");
    // Kept inactive while its fields are filled, so activation finds the sources and the one-shot
    // template already in place.
    o->setActive(false);
    sm = o->addComponent<SoundManager>();
    sm->audioSource = t;
    sm->buttonclick = source("Click", clipOf(0.1, "click"));
    sm->BulletFireSnd = source("Gun", clipOf(0.1, "gun"));
    sm->HeliAlarmSound = source("Alarm", clipOf(1, "alarm"), true);
    sm->MissileFireSoundFast = source("Fast", clipOf(1, "fast"));
    // Starts with no clip; the chatter test expects the manager to put one in when it plays.
    sm->RandomSoundSource = source("Radio", {});
    sm->BulletHitSound = clipOf(0.5, "hit");
    sm->NiceShotSound = clipOf(0.5, "nice");
    o->setActive(true);
    world->frame(kFrame);  // start step
    // Assigned after the start step, so the test's own manager is in place whatever that step
    // leaves in the field.
    sm->gameManager = gm;
    return sm;
  }

  // Adding 0.5 rounds to the nearest frame, so a quotient just below a whole number does not lose
  // one: 0.1 s is 6 frames, 2 s is 120.
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world->frame(kFrame);
  }
  // Finds copies by component among the scene roots, so a copy parented under another object would
  // be missed. The template itself is not listed, which is why a test can expect an empty result
  // right after build().
  std::vector<rw::Object*> oneShots() const {
    std::vector<rw::Object*> out;
    for (rw::Object* r : world->sceneRoots())
      if (r->getComponent<AutoDestroySoundSource>()) out.push_back(r);
    return out;
  }

  std::unique_ptr<rw::World> world;
  // Both pointers stay null until build() runs, and they refer to components of objects created in
  // world, so they must not be used after it is gone.
  GameManager* gm = nullptr;
  SoundManager* sm = nullptr;
};

TEST_F(SoundTest, SoundSettingSilencesEveryCueButLeavesAPlayingAlarm) {
  build();
  sm->PlayHeliAlarmSound(true);
  ASSERT_TRUE(sm->HeliAlarmSound->isPlaying());

  // The stored value works as a mute flag: 1 silences the cues and 0 lets them sound.
  rw::prefs().setInt(keys::sound, 1);
  sm->PlayButtonSound();
  sm->PlayBulletFireSound();
  // 11 is a value that starts the fast source when sound is on, as shown further down, so the
  // silence checked here comes from the setting and not from the argument.
  sm->PlayMissileFireSound(11);
  sm->PlayBulletHitSound({0, 0, 0});
  sm->PlayNiceShotSound({0, 0, 0});
  EXPECT_FALSE(sm->buttonclick->isPlaying());
  EXPECT_FALSE(sm->BulletFireSnd->isPlaying());
  EXPECT_FALSE(sm->MissileFireSoundFast->isPlaying());
  EXPECT_TRUE(oneShots().empty());

  sm->PlayHeliAlarmSound(false);  // muted: even the stop is skipped
  EXPECT_TRUE(sm->HeliAlarmSound->isPlaying());

  rw::prefs().setInt(keys::sound, 0);
  sm->PlayHeliAlarmSound(true);  // asked again while playing: keeps playing
  EXPECT_TRUE(sm->HeliAlarmSound->isPlaying());
  sm->PlayHeliAlarmSound(false);
  EXPECT_FALSE(sm->HeliAlarmSound->isPlaying());
  sm->PlayMissileFireSound(11);
  EXPECT_TRUE(sm->MissileFireSoundFast->isPlaying());
  // A low value stops the fast source that 11 started, so the same call both starts and stops it.
  sm->PlayMissileFireSound(1);
  EXPECT_FALSE(sm->MissileFireSoundFast->isPlaying());
}

TEST_F(SoundTest, OneShotPlaysAtItsPositionAndRemovesItselfAfterItsClip) {
  build();
  sm->PlayBulletHitSound({3, 4, 5});
  auto shots = oneShots();
  ASSERT_EQ(shots.size(), 1u);
  // The weak handle turns false once the object is destroyed, which makes removal testable. The
  // raw src pointer gives no such sign and must not be read after that.
  rw::Weak<rw::Object> shot = shots[0]->weak();
  auto* src = shot->getComponent<rw::AudioSource>();
  EXPECT_EQ(shot->transform().position(), rw::Vec3(3, 4, 5));
  EXPECT_GE(src->pitch, 0.65f);
  EXPECT_LE(src->pitch, 2.f);
  EXPECT_GE(src->volume, 0.15f);
  EXPECT_LE(src->volume, 0.4f);
  world->frame(kFrame);
  EXPECT_TRUE(src->isPlaying());
  // Pitch scales playback speed, so the wait follows the random pitch: at 0.65 the 0.5 s clip
  // lasts about 0.77 s, at 2 only 0.25 s. The extra 0.1 s leaves frames for the removal.
  run(0.5 / src->pitch + 0.1);
  EXPECT_FALSE(shot);
}

TEST_F(SoundTest, MutedOneShotCopyIsRemovedWithoutASound) {
  build();
  // The one cue without a mute test of its own relies on the copy's own test.
  rw::prefs().setInt(keys::sound, 1);
  sm->EmptyGunSound = clipOf(0.5, "empty");
  sm->PlayEmptyGunSound({0, 0, 0});
  // The copy is created even while muted; one frame later it has to be gone.
  ASSERT_EQ(oneShots().size(), 1u);
  rw::Weak<rw::Object> shot = oneShots()[0]->weak();
  world->frame(kFrame);
  EXPECT_FALSE(shot);
  EXPECT_TRUE(world->system<rw::AudioSystem>().voices().empty());
}

TEST_F(SoundTest, PraiseAtMostOnceInFourSecondsAndPausableWithTheMission) {
  build();
  sm->loadedScene = 2;  // the delay counts down in the mission scene
  sm->PlayNiceShotSound({0, 0, 0});
  sm->PlayNiceShotSound({0, 0, 0});
  auto shots = oneShots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->name, "Nice Shot Sound Source");
  rw::Weak<rw::Object> shot = shots[0]->weak();
  auto* src = shot->getComponent<rw::AudioSource>();
  world->frame(kFrame);
  ASSERT_TRUE(src->isPlaying());

  // Paused mission: the copy holds where it was, then resumes from there.
  gm->CurrentGameState = GameManager::GameState::GamePause;
  // Lets the pause take effect before the position is sampled.
  run(0.1);
  const float held = src->time();
  // Far longer than the 0.5 s clip, so a copy that ignored the pause would have finished and
  // removed itself.
  run(2);
  EXPECT_TRUE(shot);
  EXPECT_FLOAT_EQ(src->time(), held);
  gm->CurrentGameState = GameManager::GameState::GamePlay;
  run(0.1);
  EXPECT_GT(src->time(), held);
  run(1);
  EXPECT_FALSE(shot);

  sm->PlayNiceShotSound({0, 0, 0});  // about 3.3 s after the first: still quiet
  EXPECT_TRUE(oneShots().empty());
  // Brings the total to about 4.2 s since the first praise. Roughly 2.1 s of that was paused, so
  // the delay has to keep counting during a pause for the next call to sound.
  run(1);
  sm->PlayNiceShotSound({0, 0, 0});
  EXPECT_EQ(oneShots().size(), 1u);
}

TEST_F(SoundTest, ChatterPlaysEachClipOncePerPass) {
  // Set before build(), so the value is already there when the manager's start step runs.
  rw::prefs().setInt(keys::isradio, 0);
  build();
  sm->loadedScene = 2;
  sm->GamePlayRandomSounds = {clipOf(0.3, "a"), clipOf(0.3, "b"), clipOf(0.3, "c")};
  // Filled by hand because the start step ran while GamePlayRandomSounds was still empty.
  sm->RndmSoundList = sm->GamePlayRandomSounds;
  ASSERT_TRUE(sm->ShouldPlayRandomSound);

  std::vector<std::string> heard;
  bool was = false;
  for (int i = 0; i < 60 * 20; ++i) {
    world->frame(kFrame);
    const bool now = sm->RandomSoundSource->isPlaying();
    // Records only the change from silent to playing, so a 0.3 s clip spanning many frames counts
    // once. Two clips with no silent frame between them would be counted as one.
    if (now && !was) heard.push_back(sm->RandomSoundSource->clip.path());
    was = now;
  }
  // The set proves that no clip was left out, and the count below proves that none was repeated:
  // a, b, a, c would pass the first check and fail the second.
  EXPECT_EQ(std::set<std::string>(heard.begin(), heard.end()),
            (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_FALSE(sm->ShouldPlayRandomSound);  // no repetition: chatter is over for this scene
  EXPECT_FALSE(sm->RandomSoundSource->object().activeSelf());
}

// The shipped sound manager template: every clip it names is a committed file that decodes, and
// its one-shots use the shipped one-shot template.
TEST_F(SoundTest, ShippedSoundManagerTemplateHasEveryClip) {
  auto& content = world->system<rw::Content>();
  content.open(rwtest::contentPath());
  rw::Object* copy = world->instantiate(content.loadTemplate("Sounds/SoundManager"));
  world->frame(kFrame);
  auto* m = copy->getComponent<SoundManager>();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->audioSource);

  std::vector<const rw::ClipRef*> clips = {&m->BulletHitSound,     &m->MissilePassingSound,
                                           &m->SupplyReceiveSound, &m->EmptyGunSound,
                                           &m->ArtillarySound,     &m->EnemyMissileFireSound,
                                           &m->NiceShotSound,      &m->TargetDestroyedSound};
  for (auto* list :
       {&m->bulletPassingSound, &m->BulletShootSound, &m->BlastSound, &m->GamePlayRandomSounds}) {
    // An empty list would add nothing to check and pass unnoticed, so it is a failure of its own.
    EXPECT_FALSE(list->empty());
    for (const rw::ClipRef& c : *list) clips.push_back(&c);
  }
  for (auto* src :
       {&m->BgMusic, &m->buttonclick, &m->typeclick, &m->HeliAlarmSound, &m->MissileAlertSnd,
        &m->BulletFireSnd, &m->BombFireSound, &m->MissileFireSoundFast, &m->MissileFireSoundMedium,
        &m->MissileFireSoundSlow, &m->RandomSoundSource, &m->levelCompleted}) {
    ASSERT_TRUE(*src);
    // The chatter source gets its clip at run time, and the clips it draws from were already added
    // through GamePlayRandomSounds.
    if (src != &m->RandomSoundSource) clips.push_back(&(*src)->clip);
  }
  for (const rw::ClipRef* c : clips) {
    // Names the clip in the failure message, since the checks in the loop are the same for each
    // one.
    SCOPED_TRACE(c->path());
    auto clip = c->get();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels, 1);  // positional sources must be mono
    EXPECT_GT(clip->length(), 0.02);
  }

  m->PlayBlastSound({1, 2, 3});
  std::vector<rw::Object*> blasts;
  for (rw::Object* r : world->sceneRoots())
    if (r->name == "BlastSound") blasts.push_back(r);
  ASSERT_EQ(blasts.size(), 1u);
  rw::Weak<rw::Object> blast = blasts[0]->weak();
  run(0.1);
  EXPECT_TRUE(blast->getComponent<rw::AudioSource>()->isPlaying());
  run(4.5);  // the longest blast at the lowest pitch
  EXPECT_FALSE(blast);
}

}  // namespace

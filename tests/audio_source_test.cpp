/*
 * Runs audio sources through simulated frames and checks which voices exist, where their playheads
 * stand and what a mixing backend is given. The fixture puts sources on objects of its own world,
 * run() advances that world in 1/60 s steps, and the source and the audio system are then read
 * side by side, since the two must agree. Clips are silent buffers because these checks need their
 * length and not their sound.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "tests/process_state.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A silent clip of `seconds` at 1 kHz, made in memory.
rw::ClipRef clipOf(double seconds, const char* name = "test") {
  auto c = std::make_shared<rw::AudioClip>();
  c->name = name;
  c->sampleRate = 1000;
  // One sample per millisecond. The cast truncates, so clipOf(2 * kFrame), 33.3 ms, holds 33
  // samples and is over by the end of its second frame.
  c->samples.assign(static_cast<size_t>(seconds * 1000), 0);
  return rw::ClipRef(std::shared_ptr<const rw::AudioClip>(c));
}

class AudioTest : public rwtest::WorldTest {
 protected:
  // The object is inactive while the component is added and filled in, so clip and playOnAwake are
  // already set when activation first enables the source.
  rw::AudioSource* makeSource(rw::ClipRef clip, bool playOnAwake = false) {
    rw::Object* o = world.createObject("Source");
    o->setActive(false);
    auto* s = o->addComponent<rw::AudioSource>();
    s->clip = std::move(clip);
    s->playOnAwake = playOnAwake;
    o->setActive(true);
    return s;
  }
  void run(double seconds) {
    // The + 0.5 rounds to the nearest frame count: run(0.5) is 30 frames even if the division
    // gives 29.999.
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world.frame(kFrame);
  }
  rw::AudioSystem& audio() { return world.system<rw::AudioSystem>(); }

  rw::World world;
};

TEST_F(AudioTest, NonLoopingClipEndsAfterItsLengthInGameTime) {
  struct Case {
    float pitch;
    double playsFor;
  };
  // Pitch scales how fast the playhead moves: a 1 s clip lasts 0.5 s at pitch 2 and 2 s at pitch
  // 0.5.
  for (Case c : {Case{1, 1.0}, Case{2, 0.5}, Case{0.5f, 2.0}}) {
    SCOPED_TRACE(c.pitch);
    rw::AudioSource* s = makeSource(clipOf(1));
    s->pitch = c.pitch;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    run(c.playsFor - 2 * kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), (c.playsFor - 2 * kFrame) * c.pitch, 1e-4);
    run(2 * kFrame);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio().voices().empty());
    world.destroy(&s->object());
  }
}

TEST_F(AudioTest, TimeScaleZeroFreezesAndLoopsWrap) {
  rw::AudioSource* s = makeSource(clipOf(1));
  s->play();
  run(0.5);
  world.time().setTimeScale(0);
  run(3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5, 1e-4);
  world.time().setTimeScale(1);
  run(0.5);
  EXPECT_FALSE(s->isPlaying());

  s->loop = true;
  s->play();
  const uint64_t id = audio().voices().at(0).id;
  // Two whole laps and a quarter of the 1 s clip, so the playhead reads 0.25.
  run(2.25);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25, 1e-4);
  EXPECT_EQ(audio().voices().at(0).id, id);  // one voice going round, not a new one per lap
}

TEST_F(AudioTest, GlobalPauseHoldsEverySourceButThoseThatIgnoreIt) {
  rw::AudioSource* music = makeSource(clipOf(10));
  rw::AudioSource* click = makeSource(clipOf(10));
  click->ignoreListenerPause = true;
  music->play();
  click->play();
  run(1);
  audio().setPaused(true);
  run(1);
  EXPECT_NEAR(music->time(), 1, 1e-4);
  EXPECT_NEAR(click->time(), 2, 1e-4);
  EXPECT_TRUE(music->isPlaying());  // still playing, only held
  // A held voice is left out of playingVoices() but stays in voices(), so it can resume where it
  // stood.
  auto playing = audio().playingVoices();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0].source, click);
  EXPECT_EQ(audio().voices().size(), 2u);
  audio().setPaused(false);
  run(1);
  EXPECT_NEAR(music->time(), 2, 1e-4);
}

TEST_F(AudioTest, PauseResumesWherePlayOrUnPauseContinues) {
  rw::AudioSource* s = makeSource(clipOf(2));
  s->play();
  run(0.5);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  run(1);
  EXPECT_NEAR(s->time(), 0.5, 1e-4);
  s->play();  // continues, as unPause() would
  run(0.5);
  EXPECT_NEAR(s->time(), 1.0, 1e-4);
  s->play();  // while playing: from the top
  EXPECT_EQ(s->time(), 0);
  s->setTime(1.5f);
  EXPECT_EQ(audio().voices().at(0).generation, 1u);
  // Unlike pause(), which kept the playhead at 0.5, stop() rewinds it to 0.
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
}

TEST_F(AudioTest, OneShotsPlayBesideTheMainVoiceAndEnd) {
  rw::AudioSource* s = makeSource(clipOf(5));
  s->volume = 0.5f;
  s->play();
  s->playOneShot(clipOf(0.5, "shot"), 0.4f);
  ASSERT_EQ(audio().voices().size(), 2u);
  const rw::VoiceState shot = audio().voices()[1];
  EXPECT_TRUE(shot.oneShot);
  // Source volume times shot volume: 0.5 * 0.4.
  EXPECT_FLOAT_EQ(shot.gain, 0.2f);
  run(0.5);
  ASSERT_EQ(audio().voices().size(), 1u);
  EXPECT_FALSE(audio().voices()[0].oneShot);
  s->stop();
  s->playOneShot(clipOf(0.5, "shot"));
  // The main voice is stopped, yet the source counts as playing until its one-shot ends.
  EXPECT_TRUE(s->isPlaying());
  run(0.5);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, EnablePlaysOnAwakeAndDisableStops) {
  rw::AudioSource* s = makeSource(clipOf(1), true);
  EXPECT_TRUE(s->isPlaying());
  s->object().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(audio().voices().empty());
  // Play on awake applies again when the object is shown again, not just the first time.
  s->object().setActive(true);
  EXPECT_TRUE(s->isPlaying());
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  rw::AudioSource* silent = makeSource(rw::ClipRef(), true);
  EXPECT_FALSE(silent->isPlaying());  // no clip, nothing plays
}

// Copies the voice list on each mix() call, so a test can look at past frames after the voices are
// gone. Of the listener it keeps the latest state.
struct RecordingBackend : rw::AudioBackend {
  std::vector<std::vector<rw::VoiceState>> frames;
  rw::ListenerState listener;
  void mix(const std::vector<rw::VoiceState>& voices, const rw::ListenerState& l) override {
    frames.push_back(voices);
    listener = l;
  }
};

TEST_F(AudioTest, BackendIsHandedTheLiveVoicesEachFrame) {
  auto backend = std::make_shared<RecordingBackend>();
  audio().setBackend(backend);
  audio().setMasterVolume(0.5f);
  rw::Object* ears = world.createObject("Ears");
  ears->transform().setPosition({0, 0, -10});
  ears->addComponent<rw::AudioListener>();
  rw::AudioSource* s = makeSource(clipOf(2 * kFrame));
  s->object().transform().setPosition({3, 4, 5});
  s->spatialBlend = 1;
  s->minDistance = 5;
  s->play();
  run(kFrame);
  ASSERT_EQ(backend->frames.size(), 1u);
  ASSERT_EQ(backend->frames[0].size(), 1u);
  const rw::VoiceState& v = backend->frames[0][0];
  EXPECT_EQ(v.position, (rw::Vec3{3, 4, 5}));
  // Master volume is already in the gain, distance is not: audibleGain() applies the falloff
  // below.
  EXPECT_FLOAT_EQ(v.gain, 0.5f);
  // The playhead has moved by the frame before the backend is called.
  EXPECT_NEAR(v.time, kFrame, 1e-6);
  EXPECT_TRUE(backend->listener.present);
  EXPECT_EQ(backend->listener.position, (rw::Vec3{0, 0, -10}));
  // 15.8 m away with full volume inside 5 m: inverse distance.
  const float d = glm::length(v.position - backend->listener.position);
  // The offset is (3, 4, 15), so d = sqrt(250) = 15.81 and the expected gain is 0.5 * 5 / 15.81 =
  // 0.158.
  EXPECT_NEAR(rw::audibleGain(v, backend->listener), 0.5f * 5 / d, 1e-5f);
  run(kFrame);
  EXPECT_TRUE(backend->frames.back().empty());  // ended: released
  s->mute = true;
  s->play();
  run(kFrame);
  // A muted voice is still handed over, with gain 0, so it keeps its place in the clip.
  EXPECT_EQ(backend->frames.back().at(0).gain, 0);
}

}  // namespace

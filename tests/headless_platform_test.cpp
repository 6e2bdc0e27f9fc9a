#include <gtest/gtest.h>

#include <memory>

#include "backends/headless/Headless.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// The null platform's screen and sound as the game sees them: a fixed screen whatever came
// before, a sound clock that runs with game time and a voice count that follows the sources.
TEST(HeadlessPlatform, FixedScreenAndSilentClockInGameTime) {
  rw::World world;
  world.system<rw::Input>().setScreenSize(640, 480);
  rw::headless::HeadlessPlatform platform;
  EXPECT_EQ(platform.audio(), nullptr);
  platform.open(world);
  EXPECT_EQ(world.system<rw::Input>().screenSize(), rw::Vec2(1280, 720));
  EXPECT_TRUE(platform.pump(world));
  EXPECT_FALSE(platform.realTime());
  EXPECT_FALSE(platform.screenshot(world, "never.png"));

  auto clip = std::make_shared<rw::AudioClip>();
  clip->sampleRate = 1000;
  clip->samples.assign(10000, 0);  // ten seconds
  rw::Object* o = world.createObject("Source");
  auto* s = o->addComponent<rw::AudioSource>();
  s->clip = rw::ClipRef(std::shared_ptr<const rw::AudioClip>(clip));
  s->play();

  const rw::headless::SilentAudio& audio = *platform.audio();
  for (int i = 0; i < 60; ++i) world.frame(kFrame);
  EXPECT_NEAR(audio.clock(), 1.0, 1e-4);
  EXPECT_EQ(audio.playing(), 1u);

  world.time().setTimeScale(0);
  for (int i = 0; i < 60; ++i) world.frame(kFrame);
  EXPECT_NEAR(audio.clock(), 1.0, 1e-4);
  EXPECT_NEAR(s->time(), 1.0, 1e-4);

  world.time().setTimeScale(2);
  s->pause();
  for (int i = 0; i < 30; ++i) world.frame(kFrame);
  EXPECT_NEAR(audio.clock(), 2.0, 1e-4);
  EXPECT_EQ(audio.playing(), 0u);
}

}  // namespace

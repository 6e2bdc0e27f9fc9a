/*
 * Drives a World by hand, frame by frame, and checks its clocks, delayed calls and waiting
 * sequences, then the seeded random generator on its own. Ticker is the probe: Ticks counts calls,
 * and steps lists the points its sequence has reached. The tests advance time mostly through run()
 * and compare those records after spans chosen to end between two expected events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

class Ticker : public rw::Component {
  RW_COMPONENT(Ticker)
 public:
  int Ticks = 0;
  std::vector<std::string> steps;
  void Tick() { ++Ticks; }

  rw::Sequence Script() {
    steps.push_back("begin");
    co_await rw::seconds(1);
    steps.push_back("after 1s");
    co_await rw::nextFrame();
    steps.push_back("next frame");
    co_await Child();
    steps.push_back("after child");
  }
  rw::Sequence Child() {
    steps.push_back("child");
    co_await rw::seconds(0.5f);
    steps.push_back("child done");
  }
  rw::Sequence Forever() {
    for (;;) {
      ++Ticks;
      co_await rw::nextFrame();
    }
  }

  static void describe(rw::TypeBuilder<Ticker>& t) {
    t.field("Ticks", &Ticker::Ticks).method("Tick", &Ticker::Tick);
  }
};

// Steps whole frames of dt. The 1e-9 margin absorbs rounding in the summed t, so one second at
// 1/60 gives 60 frames, not 61. A span between two multiples of dt rounds up.
void run(rw::World& w, double seconds, double dt = 1.0 / 60) {
  for (double t = 0; t < seconds - 1e-9; t += dt) w.frame(dt);
}

TEST(Time, ClocksAndTimeScale) {
  rw::World w;
  run(w, 1);
  EXPECT_NEAR(w.time().time(), 1, 1e-9);
  EXPECT_EQ(w.time().frameCount(), 60);
  w.time().setTimeScale(0.5f);
  run(w, 1);
  EXPECT_NEAR(w.time().time(), 1.5, 1e-9);
  EXPECT_NEAR(w.time().unscaledTime(), 2, 1e-9);
  EXPECT_NEAR(w.time().deltaTime(), 1.0 / 120, 1e-7);
}

TEST(Time, DelayedCallsByNameAndClosureFreezeAtTimeScaleZero) {
  rw::World w;
  Ticker* t = w.createObject("T")->addComponent<Ticker>();
  t->invoke("Tick", 0.5f);
  int closure = 0;
  t->after(1.0f, [&] { ++closure; });
  rw::TimerId cancelled = t->after(0.2f, [&] { closure += 100; });
  t->cancel(cancelled);
  run(w, 0.25);
  // Tick has 0.25 s left here, and the 5 s at scale 0 must use none of it. The next 0.3 s reaches
  // 0.55 s of game time: past Tick, short of the closure at 1 s.
  w.time().setTimeScale(0);
  run(w, 5);
  EXPECT_EQ(t->Ticks, 0);
  EXPECT_TRUE(t->isInvoking("Tick"));
  w.time().setTimeScale(1);
  run(w, 0.3);
  EXPECT_EQ(t->Ticks, 1);
  EXPECT_FALSE(t->isInvoking("Tick"));
  EXPECT_EQ(closure, 0);
  run(w, 0.5);
  EXPECT_EQ(closure, 1);

  t->invokeRepeating("Tick", 0.1f, 0.1f);
  // Calls fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s. Ending halfway to the sixth keeps rounding
  // from changing the count.
  run(w, 0.55);
  EXPECT_EQ(t->Ticks, 1 + 5);
  t->cancelInvoke("Tick");
  run(w, 1);
  EXPECT_EQ(t->Ticks, 6);
}

TEST(Time, SequencesWaitFreezeAndNest) {
  rw::World w;
  Ticker* t = w.createObject("T")->addComponent<Ticker>();
  t->startSequence(t->Script());
  EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"})) << "runs to its first wait at once";
  run(w, 0.5);
  w.time().setTimeScale(0);
  run(w, 10);
  EXPECT_EQ(t->steps.size(), 1u) << "frozen at time scale 0, frame waits too";
  w.time().setTimeScale(1);
  while (t->steps.size() < 2) w.frame(1.0 / 60);
  EXPECT_GE(w.time().time(), 1.0 - 1e-6);
  EXPECT_LT(w.time().time(), 1.0 + 1.0 / 60);
  EXPECT_EQ(t->steps, (std::vector<std::string>{"begin", "after 1s"}));
  // One frame adds two entries: the sequence resumes from nextFrame() and runs straight into
  // Child(), which stops at its own wait.
  w.frame(1.0 / 60);
  EXPECT_EQ(t->steps, (std::vector<std::string>{"begin", "after 1s", "next frame", "child"}));
  run(w, 0.5);
  EXPECT_EQ(t->steps.back(), "after child");
  EXPECT_EQ(w.runningSequenceCount(), 0u);
}

TEST(Time, SequencesEndWithTheirObject) {
  rw::World w;
  rw::Object* o = w.createObject("T");
  Ticker* t = o->addComponent<Ticker>();
  t->startSequence(t->Forever());
  run(w, 0.1);
  int ticks = t->Ticks;
  EXPECT_GT(ticks, 1);
  o->setActive(false);
  EXPECT_EQ(w.runningSequenceCount(), 0u) << "deactivating the object ends its sequences";
  o->setActive(true);
  t->startSequence(t->Forever());
  w.destroy(o);
  w.frame(1.0 / 60);
  EXPECT_EQ(w.runningSequenceCount(), 0u);
}

TEST(Time, OverlappingSequencesSurviveOneEnding) {
  // The first wait ends while the second is still running; the second must still resume.
  rw::World w;
  Ticker* t = w.createObject("T")->addComponent<Ticker>();
  int done = 0;
  // A coroutine lambda reads its captures through the closure object, so wait must stay alive
  // until the last sequence it started has ended.
  auto wait = [&](float s) -> rw::Sequence {
    co_await rw::seconds(s);
    ++done;
  };
  t->startSequence(wait(0.5f));
  run(w, 0.25);
  t->startSequence(wait(0.5f));
  t->startSequence(wait(1.0f));
  // The waits end at 0.5, 0.75 and 1.25 s; the checks fall at 0.55, 0.85 and 1.35 s.
  run(w, 0.3);
  EXPECT_EQ(done, 1);
  run(w, 0.3);
  EXPECT_EQ(done, 2);
  run(w, 0.5);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(w.runningSequenceCount(), 0u);
}

TEST(Time, ChainedWaitsKeepTheirPaceAtAnyFrameRate) {
  // A burst of shots 0.07 s apart: each wait counts from the last one's deadline, not from the
  // frame that met it, so the burst fires as many shots per second at 30 fps as at 120.
  for (int fps : {30, 60, 120}) {
    rw::World w;
    Ticker* t = w.createObject("T")->addComponent<Ticker>();
    auto burst = [&]() -> rw::Sequence {
      for (;;) {
        ++t->Ticks;
        co_await rw::seconds(0.07f);
      }
    };
    t->startSequence(burst());
    run(w, 7, 1.0 / fps);
    // One shot at once plus 7 / 0.07 = 100 waits makes 101. Counting from the frame instead would
    // stretch each wait at 30 fps to three frames, 0.1 s, and give only about 71.
    EXPECT_NEAR(t->Ticks, 101, 1) << fps << " fps";
  }
}

TEST(Time, RandomIsReproducibleAndInRange) {
  rw::Random a(7), b(7);
  for (int i = 0; i < 1000; ++i) {
    float x = a.range(-2.f, 3.f);
    EXPECT_EQ(x, b.range(-2.f, 3.f));
    EXPECT_GE(x, -2.f);
    EXPECT_LE(x, 3.f);
    int k = a.range(0, 5);
    // Results from b are dropped here, but the draw keeps both generators at the same point for
    // the next comparison.
    b.range(0, 5);
    EXPECT_GE(k, 0);
    EXPECT_LT(k, 5);
    EXPECT_LE(glm::length(a.insideUnitSphere()), 1.f);
    b.insideUnitSphere();
  }
  EXPECT_EQ(a.range(3, 3), 3);
}

}  // namespace

#pragma once
// A point emitter of simple particles (smoke, sparks, rotor dust), simulated per frame in game
// time (onUpdate with the scaled delta, so it freezes at time scale 0). Particles live in world
// space: moving the emitter leaves the ones already out behind. They start at the emitter's
// position (within emitRadius), moving along its forward (+Z) axis spread over a cone.
//
// With `collide`, each particle's path of the frame is tested as a segment against the colliders
// of collisionMask (triggers ignored); a particle that hits dies, and the struck collider's
// object, and its Rigidbody's object when different, get onParticleCollision(emitter object) on
// every enabled component, once per frame per struck object however many particles hit it.
//
// The renderer reads particles(); it must not keep the reference across frames.
#include <cstdint>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"

namespace rw {

class ParticleEmitter : public Component {
  RW_COMPONENT(ParticleEmitter)
 public:
  struct Particle {
    Vec3 position{0.f};  // world
    Vec3 velocity{0.f};  // m/s
    Color color;         // startColor blended to endColor over the particle's life
    float size = 1;      // metres across
    float age = 0;       // seconds
    float lifetime = 1;  // seconds
  };

  float rate = 10;     // particles per second while emitting
  int burstCount = 0;  // emitted at once on enable when burstOnEnable
  bool burstOnEnable = false;
  float lifetime = 1;         // seconds
  float startSpeed = 5;       // m/s
  float spreadAngle = 15;     // degrees from forward to the edge of the cone (180: all round)
  float emitRadius = 0;       // metres; start points spread within this sphere
  float gravityModifier = 0;  // multiple of the physics gravity
  float startSize = 0.5f;     // metres
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  bool looping = true;  // otherwise emission stops after `duration`
  float duration = 5;   // seconds of emission per play when not looping
  bool playOnEnable = true;
  int maxParticles = 1000;  // emission beyond this many live particles is dropped
  bool collide = false;
  uint32_t collisionMask = Layers::kAll;

  static void describe(TypeBuilder<ParticleEmitter>& t) {
    t.field("rate", &ParticleEmitter::rate)
        .field("burstCount", &ParticleEmitter::burstCount)
        .field("burstOnEnable", &ParticleEmitter::burstOnEnable)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("startSpeed", &ParticleEmitter::startSpeed)
        .field("spreadAngle", &ParticleEmitter::spreadAngle)
        .field("emitRadius", &ParticleEmitter::emitRadius)
        .field("gravityModifier", &ParticleEmitter::gravityModifier)
        .field("startSize", &ParticleEmitter::startSize)
        .field("startColor", &ParticleEmitter::startColor)
        .field("endColor", &ParticleEmitter::endColor)
        .field("looping", &ParticleEmitter::looping)
        .field("duration", &ParticleEmitter::duration)
        .field("playOnEnable", &ParticleEmitter::playOnEnable)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("collide", &ParticleEmitter::collide)
        .field("collisionMask", &ParticleEmitter::collisionMask)
        .method("play", &ParticleEmitter::play)
        .method("stop", &ParticleEmitter::stop)
        .method("clear", &ParticleEmitter::clear)
        .method("emit", &ParticleEmitter::emit);
  }

  // Starts (or restarts) emission; the duration counts from here.
  void play();
  // Stops emitting; live particles play out.
  void stop();
  // Removes the live particles.
  void clear();
  // Emits n particles now (also while stopped), up to maxParticles.
  void emit(int n);
  // From play() until stop(), or until a non-looping emission ended and its particles died.
  bool isPlaying() const;
  bool isEmitting() const { return emitting_; }
  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }

  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void spawn(int n);
  void simulate(float dt);

  std::vector<Particle> particles_;
  std::vector<Weak<Object>> struck_;  // scratch: objects hit this frame
  bool emitting_ = false;
  float emitClock_ = 0;  // seconds since play()
  float emitCarry_ = 0;  // fractional particles owed by `rate`
};

}  // namespace rw

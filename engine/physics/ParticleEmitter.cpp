/*
 * Emits particles at a steady rate or in bursts and moves them each frame until they age out or
 * strike a collider. Both emit() and the per-frame update go through spawn(), which enforces the
 * particle cap, and simulate() then ages, moves and compacts the one shared array. Objects struck
 * on the way are gathered first and told only once that array is consistent again.
 */
#include "engine/physics/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace rw {

void ParticleEmitter::play() {
  emitting_ = true;
  emitClock_ = 0;
  emitCarry_ = 0;
}

void ParticleEmitter::stop() { emitting_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

bool ParticleEmitter::isPlaying() const {
  return emitting_ || (!looping && emitClock_ > 0 && !particles_.empty());
}

void ParticleEmitter::emit(int n) { spawn(n); }

void ParticleEmitter::onEnable() {
  if (playOnEnable) play();
  if (burstOnEnable && burstCount > 0) spawn(burstCount);
}

void ParticleEmitter::onDisable() {
  emitting_ = false;
  particles_.clear();
}

void ParticleEmitter::spawn(int n) {
  // Lowering maxParticles below the live count would make this negative; it counts as no room, and
  // the particles already out stay.
  const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
  n = std::min(n, room);
  if (n <= 0) return;
  Random& rnd = world().random(World::RandomStream::Effects);
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  // A cap's area grows linearly with its height along the axis, so a uniform cosine spreads
  // directions evenly: at 60 degrees cosMax is 0.5 and cz runs from 0.5 to 1.
  const float cosMax = std::cos(std::clamp(spreadAngle, 0.f, 180.f) * (3.14159265f / 180.f));
  for (int i = 0; i < n; ++i) {
    // Uniform over the spherical cap around +Z.
    const float cz = 1.f - rnd.value() * (1.f - cosMax);
    const float sz = std::sqrt(std::max(0.f, 1.f - cz * cz));
    const float phi = rnd.value() * 6.2831853f;
    const Vec3 dir = rot * Vec3(sz * std::cos(phi), sz * std::sin(phi), cz);
    Particle p;
    p.position = origin + (emitRadius > 0 ? rnd.insideUnitSphere() * emitRadius : Vec3(0.f));
    p.velocity = dir * startSpeed;
    p.color = startColor;
    p.size = startSize;
    p.lifetime = std::max(lifetime, 1e-3f);
    particles_.push_back(p);
  }
}

void ParticleEmitter::onUpdate() {
  const float dt = time().deltaTime();
  if (dt <= 0) return;
  if (emitting_) {
    emitClock_ += dt;
    float span = dt;
    if (!looping && emitClock_ >= duration) {
      // Only the part of the frame before the end emits: with duration 5, a 0.1 s step that brings
      // the clock to 5.04 counts 0.06 s.
      span = std::max(0.f, dt - (emitClock_ - duration));
      emitting_ = false;
    }
    emitCarry_ += std::max(rate, 0.f) * span;
    const int n = math::saturatingCast<int>(emitCarry_);
    // The fraction carries over, so low rates still emit: rate 10 at 0.016 s adds 0.16 a frame and
    // yields one particle on the seventh, keeping 0.12. Particles refused by the cap are not owed
    // later.
    emitCarry_ -= static_cast<float>(n);
    spawn(n);
  }
  simulate(dt);
}

void ParticleEmitter::simulate(float dt) {
  PhysicsWorld* physics = world().findSystem<PhysicsWorld>();
  const Vec3 g = (physics ? physics->gravity() : Vec3(0.f, -9.81f, 0.f)) * gravityModifier;
  const bool test = collide && physics;
  struck_.clear();
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += g * dt;
    const Vec3 next = p.position + p.velocity * dt;
    if (test) {
      RaycastHit hit;
      if (physics->linecast(p.position, next, hit, collisionMask, false)) {
        Weak<Object> a = hit.object;
        if (std::find(struck_.begin(), struck_.end(), a) == struck_.end()) struck_.push_back(a);
        if (hit.rigidbody && &hit.rigidbody->object() != hit.object) {
          Weak<Object> b = &hit.rigidbody->object();
          if (std::find(struck_.begin(), struck_.end(), b) == struck_.end()) struck_.push_back(b);
        }
        continue;
      }
    }
    p.position = next;
    const float t = p.age / p.lifetime;
    p.color = math::lerp(startColor, endColor, t);
    // Survivors slide down over the dead in order; w never passes i, so no unread particle is
    // overwritten.
    particles_[w++] = p;
  }
  particles_.resize(w);

  // Hooks run after the particles are settled: they may stop, clear or deactivate this emitter.
  if (struck_.empty()) return;
  Weak<Object> self = &object();
  const std::vector<Weak<Object>> targets = struck_;
  for (const Weak<Object>& t : targets) {
    // The size and both weak handles are checked again on every pass, because a hook may change
    // the component list or remove either object.
    for (size_t i = 0; t && self && i < t->components().size(); ++i) {
      Component* c = t->components()[i].get();
      if (c->destroyed() || !c->enabled() || c->object().destroying() ||
          !c->object().activeInHierarchy())
        continue;
      c->onParticleCollision(*self);
    }
  }
}

}  // namespace rw

/*
 * Computes the wave height at a point and time, and registers the surface with RenderWorld while
 * enabled.
 */
#include "engine/render/WaterSurface.h"

#include <cmath>
#include <numbers>

#include "engine/render/RenderWorld.h"

namespace rw {

float WaterSurface::heightAt(float x, float z, double time) const {
  const float base = transform().position().y;
  if (waveLength <= 0 || waveAmplitude == 0) return base;
  // Two crossing waves so the surface does not read as parallel ridges.
  const double k = 2 * std::numbers::pi / waveLength;
  // Distance moved so far: 3 seconds at speed 1 shifts the phase by 3 metres.
  const double travel = waveSpeed * time;
  const double a = std::sin(k * (x + travel)) + std::sin(k * (0.7 * z - 0.7 * x + travel));
  // The sines sum to -2..2; halving keeps the offset within waveAmplitude.
  return base + static_cast<float>(0.5 * waveAmplitude * a);
}

void WaterSurface::onEnable() { world().system<RenderWorld>().add(this); }
void WaterSurface::onDisable() { world().system<RenderWorld>().remove(this); }

}  // namespace rw

#pragma once
// Vector and rotation types of the engine. World convention: +Y up, +Z forward, +X right
// (left-handed); angles are degrees at every API; quaternions are (x, y, z, w).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // constructor order is (w, x, y, z); use quatXYZW() to build from x, y, z, w
using Mat4 = glm::mat4;

// Linear RGBA, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline Quat quatXYZW(float x, float y, float z, float w) { return Quat(w, x, y, z); }
inline const Quat kIdentity = Quat(1, 0, 0, 0);

}  // namespace rw

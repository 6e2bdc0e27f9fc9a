// The scene renderer. Sections, in the order a frame runs them:
//   [SECTION] Shaders         one GLSL source per stage for GL 3.3 core and GLES 3.0
//   [SECTION] Set-up          programs, shared grids, the shadow map
//   [SECTION] GPU copies      models (shared per model file), terrain chunks with levels of
//                             detail, sky cube maps
//   [SECTION] Frame           gather, cameras, then the next frame's shadow map
#include "backends/desktop/SceneRenderer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/HeightField.h"
#include "engine/ui/Texture.h"

namespace rw::desktop {

// [SECTION] Shaders. One source for GL 3.3 core and GLES 3.0 (glslPrefix() adds the version).
namespace {

constexpr int kMaxPointLights = 4;
constexpr float kShadowDistance = 80;  // metres of the view that get shadows
constexpr int kTerrainChunkCells = 16;
constexpr int kTerrainMaxCells = 256;  // per side; bigger fields are drawn at a coarser step
constexpr int kTerrainLods = SceneRenderer::kTerrainLods;
// Chunks nearer than the first distance draw every cell, then every second, then every fourth.
constexpr float kTerrainLodDistance[kTerrainLods - 1] = {55, 130};
// A model's radius on screen in pixels below which it takes the next coarser level of detail.
constexpr float kLodPixels[SceneRenderer::kModelLods - 1] = {30, 12};
constexpr int kChunksPerFlush = 8;  // see setFlushWithinFrame
constexpr int kWaterGridCells = 64;
constexpr int kWaterTiles = 8;  // per side; tiles under dry land are skipped

// Light and fog uniforms and helpers, shared by the lit vertex shader and the water fragment
// shader. Flat-shaded geometry has one normal per face, so lighting per vertex is exact and
// leaves the software rasteriser only a shadow lookup and a blend per pixel.
const char* kLightingGlsl = R"(
uniform vec3 uSunDir;     // towards the sun, unit
uniform vec3 uSunColor;   // colour times intensity; black without a sun
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform vec4 uFog;  // start, end, density, mode (0 off, 1 linear, 2 exp, 3 exp2)
uniform vec3 uFogColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];  // xyz, range
uniform vec3 uPointColor[4];

// Selects rather than branches: a software rasteriser runs every branch, and the two exponential
// modes then share one exp.
float fogAmount(float d) {
  float lin = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  float x = uFog.z * d;
  float e = 1.0 - exp(-(uFog.w < 2.5 ? x : x * x));
  return uFog.w < 0.5 ? 0.0 : (uFog.w < 1.5 ? lin : e);
}

vec3 pointLights(vec3 world, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - world;
    float dist = length(d);
    float range = uPointPos[i].w;
    if (dist < range) {
      float att = 1.0 - dist / range;
      sum += uPointColor[i] * max(dot(n, d / max(dist, 0.001)), 0.0) * att * att;
    }
  }
  return sum;
}
)";

// The model matrix, per instance (a constant attribute for single draws), shared by the lit and
// depth passes so both place an instance the same way.
const char* kInstanceAttribs = R"(
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
)";

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
// Normals use the model matrix's upper 3x3, so scaling should be uniform.
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
uniform float uShadowOffset;
uniform vec4 uTint;
uniform float uUnlit;
uniform float uReceive;
uniform float uTwoSided;
// Colours come from each triangle's last vertex: faces are flat, and the terrain shares its
// grid vertices between triangles without smearing their colours.
flat out vec4 vLit;  // ambient-lit colour, alpha
flat out vec3 vSun;  // the sun's share, times the shadow per pixel
out vec4 vShadow;    // shadow map coordinates (z = 0 never shadows), fog amount
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 w = model * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(model) * aNormal);
  vec4 albedo = aColor * uTint;
  float f = fogAmount(length(w.xyz - uCamPos));
  if (uUnlit > 0.5) {
    vLit = albedo;
    vSun = vec3(0.0);
  } else {
    float d = dot(n, uSunDir);
    float ndl = uTwoSided > 0.5 ? abs(d) : max(d, 0.0);
    vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    if (uPointCount > 0) amb += pointLights(w.xyz, n);
    vLit = vec4(albedo.rgb * amb, albedo.a);
    vSun = albedo.rgb * uSunColor * ndl;
  }
  vec3 s = (uShadowVP * vec4(w.xyz + n * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
  bool inside = s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0;
  vShadow = vec4(inside && uReceive > 0.5 ? s : vec3(0.5, 0.5, 0.0), f);
  gl_Position = uViewProj * w;
}
)";

// SHADOWS is defined to 0 or 1 in front of this source (two programs).
const char* kLitFs = R"(
flat in vec4 vLit;
flat in vec3 vSun;
in vec4 vShadow;
out vec4 fragColor;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform float uAdditive;
void main() {
#if SHADOWS
  // Beyond the shadow range z is 0: skip the lookup there.
  vec3 col = vLit.rgb + vSun;
  if (vShadow.z > 0.0) col = vLit.rgb + vSun * texture(uShadowMap, vShadow.xyz);
#else
  vec3 col = vLit.rgb + vSun;
#endif
  if (uAdditive > 0.5) {
    fragColor = vec4(col * (vLit.a * (1.0 - vShadow.w)), 1.0);
  } else {
    fragColor = vec4(mix(col, uFogColor, vShadow.w), vLit.a);
  }
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uViewProj * (model * vec4(aPos, 1.0));
}
)";

const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle over the whole viewport at the far plane; the world direction of each pixel comes
// from the inverse view-projection.
const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = w.xyz / w.w - uCamPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient sky as a dome of vertices around the camera at the far plane: the colours change
// slowly, so the rasteriser only interpolates them; the sun is a small glowing quad of its own.
const char* kSkyDomeVs = R"(
layout(location = 0) in vec3 aDir;  // unit, world
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uRadius;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uFogMix;
out vec3 vColor;
void main() {
  vec3 d = aDir;
  vec3 col = d.y >= 0.0 ? mix(uHorizon, uTop, sqrt(d.y)) : mix(uHorizon, uBottom, sqrt(-d.y));
  float s = max(dot(d, uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
  col += uSunColor * (s4 * 0.10 + s8 * 0.12);
  // The horizon melts into the fog, so far terrain fades into the sky rather than a wall.
  float h = clamp(1.0 - abs(d.y) * 4.5, 0.0, 1.0);
  vColor = mix(col, uFogColor, uFogMix * h * h);
  vec4 p = uViewProj * vec4(uCamPos + d * uRadius, 1.0);
  gl_Position = p.xyww;
}
)";

const char* kSkyDomeFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* kSunVs = R"(
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uRadius;
uniform vec3 uSunDir;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;  // half width of the quad, radians-ish
out vec2 vCorner;
void main() {
  vec2 c = vec2(float((gl_VertexID == 1 || gl_VertexID >= 4) ? 1 : 0),
                float((gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5) ? 1 : 0)) * 2.0 - 1.0;
  vCorner = c;
  vec3 d = normalize(uSunDir + (uRight * c.x + uUp * c.y) * uSize);
  vec4 p = uViewProj * vec4(uCamPos + d * uRadius, 1.0);
  gl_Position = p.xyww;
}
)";

const char* kSunFs = R"(
in vec2 vCorner;
out vec4 fragColor;
uniform vec3 uSunColor;
uniform float uFogMix;
void main() {
  float r = length(vCorner);
  float disc = 1.0 - smoothstep(0.07, 0.085, r);
  float glow = max(1.0 - r, 0.0);
  glow *= glow * glow * 0.35;
  fragColor = vec4(uSunColor * (disc * 1.6 + glow) * (1.0 - uFogMix * 0.5), 1.0);
}
)";

const char* kSkyCubeFs = R"(
in vec3 vDir;
out vec4 fragColor;
uniform samplerCube uCube;
uniform vec3 uFogColor;
uniform float uFogMix;
void main() {
  vec3 d = normalize(vDir);
  vec3 col = texture(uCube, d).rgb;
  float h = clamp(1.0 - abs(d.y) * 4.5, 0.0, 1.0);
  col = mix(col, uFogColor, uFogMix * h * h);
  fragColor = vec4(col, 1.0);
}
)";

// Two crossing travelling waves, the same as WaterSurface::heightAt, plus finer ripples in the
// normal only.
const char* kWaterVs = R"(
layout(location = 0) in vec2 aGrid;  // -0.5..0.5
uniform mat4 uModel;                 // position and yaw of the surface
uniform vec2 uSize;
uniform mat4 uViewProj;
uniform vec4 uWave;  // amplitude at the vertices, k = 2 pi / length, travel = speed * time, -
out vec3 vWorld;
out float vFog;  // per vertex: over one grid cell it hardly changes
void main() {
  vec4 w = uModel * vec4(aGrid.x * uSize.x, 0.0, aGrid.y * uSize.y, 1.0);
  float a = sin(uWave.y * (w.x + uWave.z)) + sin(uWave.y * (0.7 * w.z - 0.7 * w.x + uWave.z));
  w.y += 0.5 * uWave.x * a;
  vWorld = w.xyz;
  vFog = fogAmount(length(w.xyz - uCamPos));
  gl_Position = uViewProj * w;
}
)";

// TEXTURED is defined to 0 or 1 in front of this source (two programs).
const char* kWaterFs = R"(
in vec3 vWorld;
in float vFog;
out vec4 fragColor;
uniform vec4 uWaterColor;
uniform vec4 uWaveN;  // amplitude for the normal, k, travel, time
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform float uUnlit;
uniform sampler2D uTex;
void main() {
  vec3 toEye = uCamPos - vWorld;
  float dist = length(toEye);
  vec3 v = toEye / dist;
  // Waves flatten where a pixel covers a good part of a wavelength: there they would only make
  // moire. The footprint is the pixel's size on the water (derivatives of the position).
  vec2 fw = fwidth(vWorld.xz);
  float footprint = max(fw.x, fw.y) * uWaveN.y * 0.159;  // pixel / wavelength
  float k = uWaveN.y, t = uWaveN.z;
  float a = 0.5 * uWaveN.x * k * (1.0 - smoothstep(0.06, 0.2, footprint));
  float c1 = cos(k * (vWorld.x + t));
  float c2 = cos(k * (0.7 * vWorld.z - 0.7 * vWorld.x + t));
  // Plus ripples much shorter than the swell, for the glitter.
  float r = 0.05 * (1.0 - smoothstep(0.06, 0.2, footprint * 4.7)) *
            cos(k * 4.7 * (vWorld.x * 0.8 + vWorld.z * 0.6) + uWaveN.w * 2.3);
  vec3 n = normalize(vec3(-(a * (c1 - 0.7 * c2) + r), 1.0, -(a * 0.7 * c2 - r)));
  vec4 base = uWaterColor;
#if TEXTURED
  base *= texture(uTex, vWorld.xz * 0.05 + vec2(uWaveN.w * 0.01, uWaveN.w * 0.007));
#endif
  vec3 col = base.rgb;
  float alpha = base.a;
  if (uUnlit < 0.5) {
    col *= mix(uAmbientGround, uAmbientSky, 0.8) + uSunColor * max(dot(n, uSunDir), 0.0);
    float e = 1.0 - max(dot(n, v), 0.0);
    float fres = e * e;
    fres *= fres;
    col = mix(col, mix(uSkyHorizon, uSkyTop, 0.35), fres * 0.65);
    float sp = max(dot(n, normalize(uSunDir + v)), 0.0);
    sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp;  // ^128
    col += uSunColor * sp * 1.2;
    alpha = mix(alpha, 1.0, fres * 0.6);
  }
  fragColor = vec4(mix(col, uFogColor, vFog), alpha);
}
)";

const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec4 uFog;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  float d = length(aPos - uCamPos);
  float f = 0.0;
  if (uFog.w > 0.5) {
    if (uFog.w < 1.5) f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    else f = 1.0 - exp(-uFog.z * d);
  }
  vColor = vec4(aColor.rgb, aColor.a * (1.0 - f));
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  float a = (1.0 - r) * (1.0 - r) * vColor.a;
  fragColor = vec4(vColor.rgb * a, 1.0);
}
)";

struct Vertex {
  float p[3];
  float n[3];
  uint8_t c[4];
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

Vec3 rgb(Color c) { return Vec3(c.r, c.g, c.b); }

// Cheap stable noise per triangle, so flat terrain faces are not all one colour.
float hash(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

Vec3 mix3(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// Smooth value noise in 0..1 on a grid of `cell` metres, for colour variation across meadows.
float patchNoise(float x, float z, float cell) {
  const float fx = x / cell, fz = z / cell;
  const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
  float tx = fx - ix, tz = fz - iz;
  tx = tx * tx * (3 - 2 * tx);
  tz = tz * tz * (3 - 2 * tz);
  const float a = hash(ix, iz), b = hash(ix + 1, iz), c = hash(ix, iz + 1),
              d = hash(ix + 1, iz + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Height and slope colouring: wet sand under and at the waterline, meadows in patches of lush
// and dry grass, rock on steep faces, snow on high gentle ground.
Vec3 terrainColor(Vec3 at, float upness, float lo, float hi, float water, float jitter) {
  const Vec3 seabed(0.55f, 0.50f, 0.36f), sand(0.84f, 0.76f, 0.54f), lush(0.33f, 0.52f, 0.22f),
      dry(0.55f, 0.58f, 0.28f), dark(0.25f, 0.41f, 0.19f), rock(0.48f, 0.45f, 0.41f),
      snow(0.92f, 0.93f, 0.95f);
  const float h = at.y;
  const float range = std::max(hi - lo, 1.f);
  const float t = (h - lo) / range;
  const float patch = patchNoise(at.x, at.z, 70), fine = patchNoise(at.x + 17, at.z - 5, 23);
  Vec3 grass = mix3(lush, dry, std::clamp((patch - 0.55f) * 2.5f, 0.f, 1.f));
  grass = mix3(grass, dark, std::clamp((0.35f - fine) * 3.f, 0.f, 1.f));
  Vec3 c;
  if (h < water - 0.8f)
    c = seabed;
  else if (h < water + 1.6f)
    c = mix3(sand, grass, (h - (water + 0.6f)) / 1.0f);
  else
    c = mix3(grass, grass * 0.85f, t * 1.3f);
  if (h >= water + 1.6f || upness < 0.7f) {
    const float steep = std::clamp((0.86f - upness) / 0.16f, 0.f, 1.f);
    c = mix3(c, rock * (upness < 0.6f ? 0.85f : 1.f), steep);
  }
  if (range > 30 && t > 0.78f && upness > 0.72f) c = mix3(c, snow, (t - 0.78f) / 0.06f);
  return c * (0.95f + 0.10f * jitter);
}

// The unit grid of the water surface: (kWaterGridCells + 1)^2 vertices in -0.5..0.5, indexed
// tile by tile (kWaterTiles per side) so that tiles can be left out.
void buildWaterGrid(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei& count) {
  const int n = kWaterGridCells, per = kWaterGridCells / kWaterTiles;
  std::vector<float> v;
  v.reserve((n + 1) * (n + 1) * 2);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      v.push_back(static_cast<float>(x) / n - 0.5f);
      v.push_back(static_cast<float>(z) / n - 0.5f);
    }
  std::vector<uint16_t> idx;
  idx.reserve(n * n * 6);
  for (int tz = 0; tz < kWaterTiles; ++tz)
    for (int tx = 0; tx < kWaterTiles; ++tx)
      for (int z = tz * per; z < (tz + 1) * per; ++z)
        for (int x = tx * per; x < (tx + 1) * per; ++x) {
          const uint16_t a = static_cast<uint16_t>(z * (n + 1) + x), b = a + 1,
                         c = static_cast<uint16_t>(a + n + 1), d = c + 1;
          // Clockwise seen from above (+Y), like every mesh here.
          idx.insert(idx.end(), {a, c, b, b, c, d});
        }
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  count = static_cast<GLsizei>(idx.size());
}

GLint loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

Mat4 placement(const Transform& t) {
  return glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
}

}  // namespace

struct SceneRenderer::FrameLights {
  Vec3 sunTowards{0, 1, 0};
  Vec3 sunColor{0, 0, 0};
  int shadowMode = 0;
  int points = 0;
  Vec4 pointPos[kMaxPointLights];
  Vec3 pointColor[kMaxPointLights];
};

// [SECTION] Set-up

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
  for (auto& [k, m] : modelMeshes_) release(m);
  for (auto& [k, e] : inlineMeshes_) release(e.lods);
  for (auto& [k, t] : terrains_)
    for (auto& c : t.chunks)
      for (auto& l : c.lods) release(l.mesh);
  for (auto& [k, c] : cubes_) glDeleteTextures(1, &c);
  for (GLuint p : {litProgram_, litFlatProgram_, depthProgram_, skyProgram_, sunProgram_,
                   skyCubeProgram_, waterPrograms_[0], waterPrograms_[1], particleProgram_})
    if (p) glDeleteProgram(p);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (waterGrid_.vao) {
    glDeleteVertexArrays(1, &waterGrid_.vao);
    glDeleteBuffers(1, &waterGrid_.vbo);
    glDeleteBuffers(1, &waterGrid_.ibo);
  }
  if (particleVao_) {
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
  }
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (skyDome_.vao) {
    glDeleteVertexArrays(1, &skyDome_.vao);
    glDeleteBuffers(1, &skyDome_.vbo);
    glDeleteBuffers(1, &skyDome_.ibo);
  }
}

bool SceneRenderer::init() {
  const std::string lighting = kLightingGlsl;
  litProgram_ = compileProgram("lit", kInstanceAttribs + lighting + kLitVs,
                               std::string("#define SHADOWS 1\n") + kLitFs);
  litFlatProgram_ = compileProgram("litNoShadow", kInstanceAttribs + lighting + kLitVs,
                                   std::string("#define SHADOWS 0\n") + kLitFs);
  depthProgram_ = compileProgram("depth", std::string(kInstanceAttribs) + kDepthVs, kDepthFs);
  skyProgram_ = compileProgram("sky", kSkyDomeVs, kSkyDomeFs);
  sunProgram_ = compileProgram("sun", kSunVs, kSunFs);
  buildSkyDome();
  skyCubeProgram_ = compileProgram("skyCube", kSkyVs, kSkyCubeFs);
  for (int t = 0; t < 2; ++t)
    waterPrograms_[t] = compileProgram(
        t ? "waterTextured" : "water", lighting + kWaterVs,
        std::string("#define TEXTURED ") + (t ? "1\n" : "0\n") + lighting + kWaterFs);
  particleProgram_ = compileProgram("particles", kParticleVs, kParticleFs);
  if (!litProgram_ || !litFlatProgram_ || !depthProgram_ || !skyProgram_ || !sunProgram_ ||
      !skyCubeProgram_ || !waterPrograms_[0] || !waterPrograms_[1] || !particleProgram_)
    return false;
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);
  buildWaterGrid(waterGrid_.vao, waterGrid_.vbo, waterGrid_.ibo, waterGrid_.indices);

  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
  glBindVertexArray(0);

  // Samplers never move.
  glUseProgram(litProgram_);
  setUniform(loc(litProgram_, "uShadowMap"), 1);
  glUseProgram(waterPrograms_[1]);
  setUniform(loc(waterPrograms_[1], "uTex"), 0);
  glUseProgram(skyCubeProgram_);
  setUniform(loc(skyCubeProgram_, "uCube"), 0);
  glUseProgram(0);
  if (glslDialect() == GlslDialect::Core330) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  return true;
}

void SceneRenderer::setShadowMapSize(int texels) { shadowSize_ = texels; }
void SceneRenderer::setHardShadowsOnly(bool on) { hardShadowsOnly_ = on; }
void SceneRenderer::setFlushWithinFrame(bool on) { flushWithinFrame_ = on; }

void SceneRenderer::ensureShadowMap() {
  if (shadowSize_ == shadowAllocated_ && shadowTex_) return;
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  shadowTex_ = shadowFbo_ = 0;
  shadowAllocated_ = shadowSize_;
  shadowMapDrawn_ = false;
  if (shadowSize_ <= 0) return;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits: the map's depth is linear (an orthographic light), a step of 2^-16 of a few hundred
  // metres is millimetres, and half the bytes to clear, write and look up.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::warn("shadow map framebuffer incomplete; shadows off");
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowTex_ = shadowFbo_ = 0;
  }
}

// [SECTION] GPU copies of engine meshes, terrain and skies

// Engine meshes are plain triangle lists with face normals. Here they become indexed: every
// triangle's last vertex carries its face's normal and colour (flat varyings read only that one),
// so triangles of one face share vertices and the others are shared by position alone. A box
// needs 14 to 24 vertices instead of 36.
SceneRenderer::GpuMesh SceneRenderer::upload(const Mesh& mesh) {
  GpuMesh g;
  g.bounds = mesh.bounds;
  if (mesh.empty()) return g;
  struct Key {
    std::array<float, 3> p;
    std::array<float, 3> n;
    std::array<uint8_t, 4> c;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = 1469598103934665603ull;
      auto mixIn = [&](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
      };
      mixIn(k.p.data(), sizeof k.p);
      mixIn(k.n.data(), sizeof k.n);
      mixIn(k.c.data(), sizeof k.c);
      return h;
    }
  };
  struct PosHash {
    size_t operator()(const std::array<float, 3>& p) const {
      size_t h = 1469598103934665603ull;
      const auto* b = reinterpret_cast<const unsigned char*>(p.data());
      for (size_t i = 0; i < sizeof p; ++i) h = (h ^ b[i]) * 1099511628211ull;
      return h;
    }
  };
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  std::unordered_map<Key, uint32_t, KeyHash> byFace;
  std::unordered_map<std::array<float, 3>, uint32_t, PosHash> byPosition;
  v.reserve(mesh.positions.size() / 2);
  idx.reserve(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const Vec3 p = mesh.positions[i], n = mesh.normals[i];
    const Color c = mesh.colors[i];
    const Key k{
        {p.x, p.y, p.z}, {n.x, n.y, n.z}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
    const bool provoking = i % 3 == 2;
    uint32_t at;
    if (auto f = byFace.find(k); f != byFace.end()) {
      at = f->second;
    } else if (auto q = byPosition.find(k.p); !provoking && q != byPosition.end()) {
      at = q->second;
    } else {
      at = static_cast<uint32_t>(v.size());
      v.push_back(Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {k.c[0], k.c[1], k.c[2], k.c[3]}});
      byFace.emplace(k, at);
      byPosition.emplace(k.p, at);
    }
    idx.push_back(at);
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(24));
  for (GLuint a = 3; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  g.vertices = static_cast<GLsizei>(v.size());
  g.indices = static_cast<GLsizei>(idx.size());
  g.wideIndices = true;
  g.instanced = true;
  return g;
}

void SceneRenderer::release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m = GpuMesh{};
}

void SceneRenderer::uploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t bytes = instances_.size() * sizeof(Mat4);
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Fresh storage each pass, so no draw still reading the old contents has to finish first.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
               GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

void SceneRenderer::drawInstances(const GpuMesh& m, size_t first, size_t count) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(first * sizeof(Mat4) + c * sizeof(Vec4)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indices,
                          m.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int64_t>(m.indices / 3) * static_cast<int64_t>(count);
}

void SceneRenderer::setConstantModel(const Mat4& m) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, &m[c][0]);
}

const SceneRenderer::GpuMesh* SceneRenderer::meshFor(const ModelRenderer& r, int lod) {
  if (r.parts.empty()) {
    // A model file's mesh is immutable for the run: one GPU copy shared by every unit.
    const std::string& path = r.model.path();
    if (path.empty()) return nullptr;
    return lodOf(modelMeshes_[path], r, lod);
  }
  InlineMesh& e = inlineMeshes_[&r];
  e.lastFrame = frame_;
  if (!e.lods.made[0] || e.model != r.model.path() || e.parts != r.parts) {
    release(e.lods);
    e.model = r.model.path();
    e.parts = r.parts;
  }
  return lodOf(e.lods, r, lod);
}

static_assert(SceneRenderer::kModelLods == 3, "ModelLods::alias starts as {0, 1, 2}");

void SceneRenderer::release(ModelLods& lods) {
  for (int i = 0; i < kModelLods; ++i)
    if (lods.alias[i] == i) release(lods.mesh[i]);
  lods = ModelLods{};
}

namespace {

// The parts of a coarser level of detail: round parts with about `sides` of their sides (at
// least `minSides`, spheres at least 6), parts whose longest side is under `smallest` metres
// left out.
std::vector<ModelPart> coarserParts(const std::vector<ModelPart>& parts, float sides, int minSides,
                                    float smallest) {
  std::vector<ModelPart> out;
  for (const ModelPart& p : parts) {
    if (std::max({p.size.x, p.size.y, p.size.z}) < smallest) continue;
    ModelPart q = p;
    if (p.shape != Shape::Box && p.shape != Shape::Wedge) {
      const int n = p.segments <= 0 ? 12 : std::min(p.segments, 64);
      const int floor = p.shape == Shape::Sphere ? std::max(minSides, 6) : minSides;
      q.segments = std::min(n, std::max(floor, static_cast<int>(std::lround(n * sides))));
    }
    out.push_back(q);
  }
  return out;
}

}  // namespace

const SceneRenderer::GpuMesh* SceneRenderer::lodOf(ModelLods& lods, const ModelRenderer& r,
                                                   int lod) {
  lod = std::clamp(lod, 0, kModelLods - 1);
  if (!lods.made[0]) {
    lods.mesh[0] = upload(r.mesh());
    lods.made[0] = true;
  }
  for (int i = 1; i <= lod; ++i) {
    if (lods.made[i]) continue;
    lods.made[i] = true;
    std::vector<ModelPart> all;
    if (const ModelAsset* a = r.model.get()) all = a->desc.parts;
    all.insert(all.end(), r.parts.begin(), r.parts.end());
    const float size = glm::length(r.mesh().bounds.size());
    // Far levels: two thirds of the sides and parts under 3 % of the model's diagonal gone,
    // then half the sides and parts under 8 % gone.
    const std::vector<ModelPart> coarse = i == 1 ? coarserParts(all, 0.67f, 5, 0.03f * size)
                                                 : coarserParts(all, 0.5f, 4, 0.08f * size);
    const std::vector<ModelPart> finer = i == 1 ? all : coarserParts(all, 0.67f, 5, 0.03f * size);
    if (coarse.empty() || coarse == finer) {
      lods.alias[i] = lods.alias[i - 1];
      continue;
    }
    ModelDesc desc;
    desc.parts = coarse;
    lods.mesh[i] = upload(buildMesh(desc));
  }
  const GpuMesh& m = lods.mesh[lods.alias[lod]];
  return m.vao ? &m : nullptr;
}

int SceneRenderer::modelLod(const Camera& camera, const Aabb& box, float bias) {
  // Pixels per radian at the middle of the view.
  const float scale =
      camera.pixelRect().w / (2 * std::tan(glm::radians(std::max(camera.fieldOfView, 1.f)) / 2));
  const float radius = 0.5f * glm::length(box.size());
  const float dist = glm::length(box.center() - camera.transform().position());
  if (dist <= radius) return 0;
  const float pixels = radius / dist * scale / bias;
  return pixels >= kLodPixels[0] ? 0 : (pixels >= kLodPixels[1] ? 1 : 2);
}

// One chunk of terrain at one level of detail: an indexed grid with two copies of every point.
// Copy 0 is the last (colour-giving) vertex of the first triangle of the cell to its lower left,
// copy 1 of the second triangle of the cell below-left of it, so every triangle keeps its own
// flat colour while the positions are shared. Inner chunk edges get skirts hanging below the
// surface in the surface's own colour, hiding the cracks where a coarser neighbour meets it.
SceneRenderer::TerrainLod SceneRenderer::terrainChunk(const HeightField& f, int cx, int cz,
                                                      int cells, int step, float waterLevel) {
  const int cellsX = f.samplesX() - 1, cellsZ = f.samplesZ() - 1;
  const float cs = f.cellSize();
  auto point = [&](int ix, int iz) {
    ix = std::min(ix, cellsX);
    iz = std::min(iz, cellsZ);
    return Vec3(ix * cs, f.sample(ix, iz), iz * cs);
  };
  const int nx = (std::min(cx + cells, cellsX) - cx + step - 1) / step;
  const int nz = (std::min(cz + cells, cellsZ) - cz + step - 1) / step;
  std::vector<Vertex> v(static_cast<size_t>((nx + 1) * (nz + 1) * 2));
  auto vi = [&](int i, int j, int copy) {
    return static_cast<uint16_t>((j * (nx + 1) + i) * 2 + copy);
  };
  TerrainLod lod;
  GpuMesh& g = lod.mesh;
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const Vec3 p = point(cx + i * step, cz + j * step);
      g.bounds.encapsulate(p);
      for (int c = 0; c < 2; ++c)
        v[vi(i, j, c)] = Vertex{{p.x, p.y, p.z}, {0, 1, 0}, {255, 255, 255, 255}};
    }
  std::vector<uint16_t> idx;
  idx.reserve(static_cast<size_t>(nx * nz * 6));
  auto shadeInto = [&](Vertex& out, Vec3 a, Vec3 b, Vec3 c, int hx, int hz) {
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const Vec3 col = terrainColor((a + b + c) / 3.f, n.y, f.minHeight(), f.maxHeight(), waterLevel,
                                  hash(hx, hz));
    out.n[0] = n.x;
    out.n[1] = n.y;
    out.n[2] = n.z;
    out.c[0] = toByte(col.r);
    out.c[1] = toByte(col.g);
    out.c[2] = toByte(col.b);
  };
  // Cells block by block; a block spans the same ground at every level of detail.
  constexpr int kB = kTerrainBlocks;
  auto blockOf = [&](int i) { return std::min(kB - 1, i * step * kB / cells); };
  for (int b = 0; b < kB * kB; ++b) {
    lod.blocks[b][0] = static_cast<GLsizei>(idx.size());
    for (int j = 0; j < nz; ++j) {
      if (blockOf(j) != b / kB) continue;
      for (int i = 0; i < nx; ++i) {
        if (blockOf(i) != b % kB) continue;
        const int gx = cx / step + i, gz = cz / step + j;
        const Vec3 p00 = point(cx + i * step, cz + j * step);
        const Vec3 p10 = point(cx + (i + 1) * step, cz + j * step);
        const Vec3 p01 = point(cx + i * step, cz + (j + 1) * step);
        const Vec3 p11 = point(cx + (i + 1) * step, cz + (j + 1) * step);
        shadeInto(v[vi(i + 1, j, 0)], p00, p01, p10, gx * 2, gz);
        shadeInto(v[vi(i + 1, j + 1, 1)], p10, p01, p11, gx * 2 + 1, gz);
        idx.insert(idx.end(), {vi(i, j, 0), vi(i, j + 1, 0), vi(i + 1, j, 0), vi(i + 1, j, 0),
                               vi(i, j + 1, 0), vi(i + 1, j + 1, 1)});
        for (const Vec3& p : {p00, p10, p01, p11}) lod.blockBounds[b].encapsulate(p);
      }
    }
    lod.blocks[b][1] = static_cast<GLsizei>(idx.size()) - lod.blocks[b][0];
  }
  // Skirts along each inner edge, facing outwards, in the colour of the cell beside them. Each
  // edge is its own index range: it is drawn only while the neighbour across it has another level
  // of detail (the only time a crack can open there).
  g.indices = static_cast<GLsizei>(idx.size());
  const float depth = std::max(2.f, (f.maxHeight() - f.minHeight()) * 0.08f);
  auto skirt = [&](int i0, int j0, int i1, int j1, const Vertex& shade, Vec3 outward) {
    const Vec3 a = point(cx + i0 * step, cz + j0 * step), b = point(cx + i1 * step, cz + j1 * step);
    const Vec3 pts[4] = {a, b, a - Vec3(0, depth, 0), b - Vec3(0, depth, 0)};
    const uint16_t base = static_cast<uint16_t>(v.size());
    for (const Vec3& p : pts) {
      Vertex s = shade;
      s.p[0] = p.x;
      s.p[1] = p.y;
      s.p[2] = p.z;
      v.push_back(s);
      g.bounds.encapsulate(p);
    }
    const uint16_t A = base, B = base + 1, A2 = base + 2, B2 = base + 3;
    // Clockwise seen from outside: (a, a', b) faces outwards when its normal agrees.
    if (glm::dot(glm::cross(pts[2] - pts[0], pts[1] - pts[0]), outward) > 0)
      idx.insert(idx.end(), {A, A2, B, B, A2, B2});
    else
      idx.insert(idx.end(), {A, B, A2, B, B2, A2});
  };
  auto edge = [&](int e, bool inner, auto&& body) {
    g.edges[e][0] = static_cast<GLsizei>(idx.size());
    if (inner) body();
    g.edges[e][1] = static_cast<GLsizei>(idx.size()) - g.edges[e][0];
  };
  edge(0, cx > 0, [&] {
    for (int j = 0; j < nz; ++j) skirt(0, j, 0, j + 1, v[vi(1, j, 0)], Vec3(-1, 0, 0));
  });
  edge(1, cx + cells < cellsX, [&] {
    for (int j = 0; j < nz; ++j) skirt(nx, j, nx, j + 1, v[vi(nx, j, 0)], Vec3(1, 0, 0));
  });
  edge(2, cz > 0, [&] {
    for (int i = 0; i < nx; ++i) skirt(i, 0, i + 1, 0, v[vi(i + 1, 0, 0)], Vec3(0, 0, -1));
  });
  edge(3, cz + cells < cellsZ, [&] {
    for (int i = 0; i < nx; ++i) skirt(i, nz, i + 1, nz, v[vi(i + 1, nz - 1, 0)], Vec3(0, 0, 1));
  });

  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(24));
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  return lod;
}

const SceneRenderer::GpuTerrain* SceneRenderer::terrainFor(
    const std::shared_ptr<const HeightField>& field, float waterLevel) {
  auto it = terrains_.find(field.get());
  if (it != terrains_.end() && it->second.field == field &&
      std::abs(it->second.waterLevel - waterLevel) < 0.01f) {
    it->second.lastFrame = frame_;
    return &it->second;
  }
  if (it != terrains_.end()) {
    for (auto& c : it->second.chunks)
      for (auto& l : c.lods) release(l.mesh);
    terrains_.erase(it);
  }
  GpuTerrain t;
  t.field = field;
  t.waterLevel = waterLevel;
  t.lastFrame = frame_;
  const HeightField& f = *field;
  const int cellsX = f.samplesX() - 1, cellsZ = f.samplesZ() - 1;
  const int step =
      std::max(1, (std::max(cellsX, cellsZ) + kTerrainMaxCells - 1) / kTerrainMaxCells);
  const int chunk = kTerrainChunkCells * step;
  t.chunksX = (cellsX + chunk - 1) / chunk;
  t.chunksZ = (cellsZ + chunk - 1) / chunk;
  for (int cz = 0; cz < cellsZ; cz += chunk)
    for (int cx = 0; cx < cellsX; cx += chunk) {
      TerrainChunk c;
      for (int lod = 0; lod < kTerrainLods; ++lod)
        c.lods[lod] = terrainChunk(f, cx, cz, chunk, step << lod, waterLevel);
      t.chunks.push_back(c);
    }
  return &terrains_.emplace(field.get(), std::move(t)).first->second;
}

GLuint SceneRenderer::cubeFor(const Material& sky) {
  const SkyDesc& s = sky.sky;
  const std::string key =
      s.front + "|" + s.back + "|" + s.left + "|" + s.right + "|" + s.up + "|" + s.down;
  auto it = cubes_.find(key);
  if (it != cubes_.end()) return it->second;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_CUBE_MAP, tex);
  // The world is left-handed like GL's cube map space, so faces go straight in.
  const std::pair<const std::string*, GLenum> faces[6] = {
      {&s.right, GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {&s.left, GL_TEXTURE_CUBE_MAP_NEGATIVE_X},
      {&s.up, GL_TEXTURE_CUBE_MAP_POSITIVE_Y},    {&s.down, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y},
      {&s.front, GL_TEXTURE_CUBE_MAP_POSITIVE_Z}, {&s.back, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}};
  bool ok = true;
  int size = 0;
  for (auto& [path, target] : faces) {
    const auto file = textureFile(contentRoot_, *path);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px || w != h || (size && w != size)) {
      log::warn("sky {}: face {} missing, unreadable or not square", sky.name, *path);
      ok = false;
      if (px) stbi_image_free(px);
      break;
    }
    size = w;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    stbi_image_free(px);
  }
  if (!ok) {
    glDeleteTextures(1, &tex);
    tex = 0;
  } else {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum p : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
      glTexParameteri(GL_TEXTURE_CUBE_MAP, p, GL_CLAMP_TO_EDGE);
  }
  cubes_[key] = tex;
  return tex;
}

// [SECTION] Frame

void SceneRenderer::gather(World& world) {
  terrainRefs_.clear();
  float waterLevel = -1e9f;
  RenderWorld& rw = world.system<RenderWorld>();
  for (const WaterSurface* w : rw.waters()) {
    waterLevel = w->transform().position().y;
    break;
  }
  world.forEachActive([&](Object& o) {
    if (const auto* tc = o.getComponent<TerrainCollider>(); tc && tc->enabled()) {
      if (auto field = tc->data(); field && !field->empty()) {
        const float localWater = waterLevel - o.transform().position().y;
        terrainRefs_.push_back(
            {terrainFor(field, waterLevel > -1e8f ? localWater : field->minHeight() - 10),
             o.transform().localToWorld(), o.layer});
      }
    }
    return true;
  });
}

void SceneRenderer::render(World& world, int width, int height) {
  ++frame_;
  stats_ = Stats{};
  time_ = world.time().time();
  contentRoot_ = contentRootOf(world);
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  target_ = static_cast<GLuint>(target);

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClearDepthf(1);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const std::vector<Camera*> cameras = world.system<RenderWorld>().camerasByDepth();
  // A first camera that paints the whole screen makes a colour clear wasted fill.
  bool covered = false;
  for (const Camera* c : cameras)
    if (c->isActiveAndEnabled()) {
      covered = c->clearFlags != CameraClear::DepthOnly && c->rect == Vec4(0, 0, 1, 1);
      break;
    }
  glClear(covered ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  gather(world);
  // Normally the map was drawn after the previous frame (renderShadows); the first frame of a
  // run draws it now.
  if (!shadowReady_) {
    renderShadows(world);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width, height);
  }
  shadowsValid_ = shadowReady_;
  for (const Camera* c : cameras) {
    if (!c->isActiveAndEnabled()) continue;
    renderCamera(world, *c);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  // Forget GPU copies of inline models no renderer asked for in a while.
  if (frame_ % 240 == 0) {
    for (auto it = inlineMeshes_.begin(); it != inlineMeshes_.end();)
      if (frame_ - it->second.lastFrame > 240) {
        release(it->second.lods);
        it = inlineMeshes_.erase(it);
      } else {
        ++it;
      }
    std::erase_if(dryTiles_, [&](const auto& e) { return frame_ - e.second.lastFrame > 240; });
    for (auto it = terrains_.begin(); it != terrains_.end();)
      if (frame_ - it->second.lastFrame > 240) {
        for (auto& c : it->second.chunks)
          for (auto& l : c.lods) release(l.mesh);
        it = terrains_.erase(it);
      } else {
        ++it;
      }
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glViewport(0, 0, width, height);
  if (const GLenum err = glGetError(); err != GL_NO_ERROR && !glErrorLogged_) {
    glErrorLogged_ = true;
    log::warn("renderer: GL error 0x{:x} this frame (logged once)", err);
  }
}

void SceneRenderer::shadowPass(const Camera& camera, Vec3 sunTowards) {
  ensureShadowMap();
  if (!shadowFbo_) return;
  // A sphere around the first kShadowDistance metres of the view: the box does not change size
  // as the camera turns, and snapping its centre to whole texels keeps edges from crawling.
  const float n = std::max(camera.nearClipPlane, 0.01f);
  const float f = std::min(camera.farClipPlane, kShadowDistance);
  Vec3 corners[8];
  int k = 0;
  for (float d : {n, f})
    for (float y : {0.f, 1.f})
      for (float x : {0.f, 1.f}) corners[k++] = camera.viewportToWorldPoint(Vec3(x, y, d));
  Vec3 center(0);
  for (const Vec3& c : corners) center += c / 8.f;
  float radius = 0;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
  radius = std::ceil(radius);
  const Vec3 dir = -sunTowards;  // the way the light travels
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float back = 250;  // casters this far towards the sun still land in the map
  const Mat4 view = glm::lookAtLH(center - dir * (radius + back), center, up);
  Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.f, 2 * radius + back);
  const Mat4 vp0 = proj * view;
  Vec4 o = vp0 * Vec4(0, 0, 0, 1);
  const float half = shadowSize_ * 0.5f;
  const Vec2 snapped = glm::round(Vec2(o) * half) / half;
  proj = glm::translate(Mat4(1), Vec3(snapped - Vec2(o), 0)) * proj;
  shadowVP_ = proj * view;
  shadowTexel_ = 2 * radius / shadowSize_;
  const Frustum lightFrustum = Frustum::fromViewProjection(shadowVP_);
  shadowVolume_ = lightFrustum;
  shadowLightDir_ = dir;
  casterBoxes_.clear();

  RenderWorld& rworld = *RenderWorld::current();
  opaque_.clear();
  for (ModelRenderer* r : rworld.renderers()) {
    if (!r->castShadows) continue;
    const int layer = r->object().layer;
    if (layer >= 0 && layer < 32 && !(static_cast<uint32_t>(camera.cullingMask) >> layer & 1u))
      continue;
    const GpuMesh* m = meshFor(*r);
    if (!m) continue;
    const Material* mat = r->material.get();
    if (mat && (mat->additive || mat->transparent)) continue;
    const Mat4 model = r->transform().localToWorld();
    const Aabb box = m->bounds.transformed(model);
    if (!lightFrustum.intersects(box)) continue;
    casterBoxes_.push_back(box);
    // Never finer than the frame will draw the model (a finer caster would stand out of the
    // drawn surface and shade it): the frame after this one picks its levels a little later.
    // Nor finer than the map's texels can show.
    const float texels = 0.5f * glm::length(box.size()) / shadowTexel_;
    const int texelLod = texels >= kLodPixels[0] ? 0 : (texels >= kLodPixels[1] ? 1 : 2);
    if (const int lod = std::max(modelLod(camera, box, 1.15f), texelLod); lod > 0)
      m = meshFor(*r, lod);
    if (!m) continue;
    opaque_.push_back(DrawItem{m, model, mat, false, 0});
  }
  // Double-sided (open) meshes last, without culling.
  auto twoSided = [](const DrawItem& d) { return d.material && d.material->doubleSided; };
  std::stable_sort(opaque_.begin(), opaque_.end(), [&](const DrawItem& x, const DrawItem& y) {
    if (twoSided(x) != twoSided(y)) return twoSided(y);
    return x.mesh < y.mesh;
  });

  // The same light, casters and places as the map already holds: it would come out the same.
  shadowCastersNow_.clear();
  for (const DrawItem& d : opaque_)
    shadowCastersNow_.push_back({d.mesh->vao, d.mesh->indices, twoSided(d), d.model});
  const bool unchanged =
      shadowMapDrawn_ && shadowVP_ == shadowDrawnVP_ && shadowCastersNow_ == shadowCasters_;
  std::swap(shadowCasters_, shadowCastersNow_);
  shadowDrawnVP_ = shadowVP_;
  if (unchanged) {
    opaque_.clear();
    return;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Of a closed mesh only faces towards the light can be nearest to it, so culling the others
  // leaves the map as it was at half the rasterising.
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.f, 4.f);
  glUseProgram(depthProgram_);
  setUniform(loc(depthProgram_, "uViewProj"), shadowVP_);
  instances_.clear();
  for (const DrawItem& d : opaque_) instances_.push_back(d.model);
  uploadInstances();
  for (size_t i = 0; i < opaque_.size();) {
    size_t j = i;
    while (j < opaque_.size() && opaque_[j].mesh == opaque_[i].mesh &&
           twoSided(opaque_[j]) == twoSided(opaque_[i]))
      ++j;
    if (twoSided(opaque_[i]))
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    drawInstances(*opaque_[i].mesh, i, j - i);
    i = j;
  }
  glDisable(GL_CULL_FACE);
  opaque_.clear();
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowMapDrawn_ = true;
}

bool SceneRenderer::mayReceiveShadow(const Aabb& box) const {
  if (!shadowVolume_.intersects(box)) return false;
  const Vec3 d = shadowLightDir_;
  if (d.y > -0.01f) return true;  // light along the ground: sweeps are unbounded
  for (const Aabb& c : casterBoxes_) {
    // The stretch of the sweep at the box's heights: from the caster's bottom reaching the box's
    // top to its top reaching the box's bottom.
    const float t0 = std::max(0.f, (c.min.y - box.max.y) / -d.y);
    const float t1 = (c.max.y - box.min.y) / -d.y;
    if (t1 < t0) continue;  // the caster lies wholly below the box
    const Vec3 a = d * t0, b = d * t1;
    const Vec2 lo(std::min(a.x, b.x) + c.min.x, std::min(a.z, b.z) + c.min.z);
    const Vec2 hi(std::max(a.x, b.x) + c.max.x, std::max(a.z, b.z) + c.max.z);
    if (lo.x <= box.max.x && hi.x >= box.min.x && lo.y <= box.max.z && hi.y >= box.min.z)
      return true;
  }
  return false;
}

void SceneRenderer::renderShadows(World& world) {
  shadowReady_ = false;
  RenderWorld& rworld = world.system<RenderWorld>();
  const Light* sun = rworld.sun();
  if (!sun || !sun->isActiveAndEnabled() || !sun->castsShadows() || shadowSize_ <= 0) return;
  const Camera* camera = nullptr;
  for (const Camera* c : rworld.camerasByDepth())
    if (c->isActiveAndEnabled()) {
      camera = c;
      break;
    }
  if (!camera) return;
  shadowPass(*camera, -glm::normalize(sun->direction()));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowReady_ = shadowFbo_ != 0;
}

void SceneRenderer::bindFrameUniforms(GLuint p, const Camera& camera, const FrameLights& lights,
                                      const RenderSettings& s) {
  glUseProgram(p);
  setUniform(loc(p, "uViewProj"), camera.viewProjectionMatrix());
  setUniform(loc(p, "uShadowVP"), shadowVP_);
  setUniform(loc(p, "uSunDir"), lights.sunTowards);
  setUniform(loc(p, "uSunColor"), lights.sunColor);
  const Vec3 amb = rgb(s.ambientColor);
  setUniform(loc(p, "uAmbientSky"), amb * 1.15f);
  setUniform(loc(p, "uAmbientGround"), amb * 0.6f);
  setUniform(loc(p, "uCamPos"), camera.transform().position());
  float mode = 0;
  if (s.fog)
    mode = s.fogMode == FogMode::Linear ? 1.f : (s.fogMode == FogMode::Exponential ? 2.f : 3.f);
  setUniform(loc(p, "uFog"), Vec4(s.fogStart, s.fogEnd, s.fogDensity, mode));
  setUniform(loc(p, "uFogColor"), rgb(s.fogColor));
  setUniform(loc(p, "uPointCount"), lights.points);
  if (lights.points > 0) {
    glUniform4fv(loc(p, "uPointPos"), lights.points, &lights.pointPos[0].x);
    glUniform3fv(loc(p, "uPointColor"), lights.points, &lights.pointColor[0].x);
  }
}

const std::vector<char>& SceneRenderer::dryTiles(const WaterSurface& w) {
  DryTiles& d = dryTiles_[&w];
  const Vec3 pos = w.transform().position();
  const Quat rot = w.transform().rotation();
  std::vector<const void*> fields;
  for (const TerrainRef& t : terrainRefs_) fields.push_back(t.terrain);
  if (!d.tiles.empty() && d.position == pos && d.rotation == rot && d.size == w.size &&
      d.amplitude == w.waveAmplitude && d.terrains == fields) {
    d.lastFrame = frame_;
    return d.tiles;
  }
  d = DryTiles{pos, rot, w.size, w.waveAmplitude, fields, {}, frame_};
  d.tiles.assign(kWaterTiles * kWaterTiles, 0);
  const Mat4 model = placement(w.transform());
  const float top = pos.y + w.waveAmplitude + 0.3f;
  for (int t = 0; t < kWaterTiles * kWaterTiles; ++t) {
    const int tx = t % kWaterTiles, tz = t / kWaterTiles;
    const float x0 = (-0.5f + float(tx) / kWaterTiles) * w.size.x;
    const float x1 = (-0.5f + float(tx + 1) / kWaterTiles) * w.size.x;
    const float z0 = (-0.5f + float(tz) / kWaterTiles) * w.size.y;
    const float z1 = (-0.5f + float(tz + 1) / kWaterTiles) * w.size.y;
    for (const TerrainRef& tr : terrainRefs_) {
      // The tile's corners in the terrain's grid; a tile is dry when every sample around it
      // stands above the highest wave, so the terrain hides all of it.
      const HeightField& f = *tr.terrain->field;
      const Mat4 toLocal = glm::inverse(tr.model);
      Vec2 lo(1e9f), hi(-1e9f);
      for (Vec3 c : {Vec3(x0, 0, z0), Vec3(x1, 0, z0), Vec3(x0, 0, z1), Vec3(x1, 0, z1)}) {
        const Vec3 l = Vec3(toLocal * (model * Vec4(c, 1)));
        lo = glm::min(lo, Vec2(l.x, l.z));
        hi = glm::max(hi, Vec2(l.x, l.z));
      }
      const float cs = f.cellSize();
      if (lo.x < 0 || lo.y < 0 || hi.x > f.sizeX() || hi.y > f.sizeZ()) continue;
      const int ix0 = std::max(0, static_cast<int>(std::floor(lo.x / cs)) - 1);
      const int iz0 = std::max(0, static_cast<int>(std::floor(lo.y / cs)) - 1);
      const int ix1 = std::min(f.samplesX() - 1, static_cast<int>(std::ceil(hi.x / cs)) + 1);
      const int iz1 = std::min(f.samplesZ() - 1, static_cast<int>(std::ceil(hi.y / cs)) + 1);
      const float baseY = tr.model[3].y;
      bool covered = true;
      for (int iz = iz0; iz <= iz1 && covered; ++iz)
        for (int ix = ix0; ix <= ix1 && covered; ++ix)
          if (f.sample(ix, iz) + baseY <= top) covered = false;
      if (covered) {
        d.tiles[t] = 1;
        break;
      }
    }
  }
  return d.tiles;
}

void SceneRenderer::renderCamera(World& world, const Camera& camera) {
  RenderWorld& rworld = world.system<RenderWorld>();
  const RenderSettings& settings = rworld.settings();

  FrameLights lights;
  if (const Light* sun = rworld.sun(); sun && sun->isActiveAndEnabled()) {
    lights.sunTowards = -glm::normalize(sun->direction());
    lights.sunColor = rgb(sun->color) * sun->intensity;
    lights.shadowMode =
        sun->shadows == LightShadows::None ? 0 : (sun->shadows == LightShadows::Hard ? 1 : 2);
  }
  for (const Light* l : rworld.lights())
    if (l->type == LightType::Point && l->isActiveAndEnabled() && lights.points < kMaxPointLights) {
      lights.pointPos[lights.points] = Vec4(l->transform().position(), std::max(l->range, 0.01f));
      lights.pointColor[lights.points] = rgb(l->color) * l->intensity;
      ++lights.points;
    }

  const Vec4 px = camera.pixelRect();
  const GLint vx = static_cast<GLint>(std::lround(px.x)),
              vy = static_cast<GLint>(std::lround(px.y));
  const GLsizei vw = static_cast<GLsizei>(std::lround(px.z)),
                vh = static_cast<GLsizei>(std::lround(px.w));
  if (vw <= 0 || vh <= 0) return;
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color bg = camera.backgroundColor;
  switch (camera.clearFlags) {
    case CameraClear::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::DepthOnly:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
  }

  // Visible models, split into opaque (front to back, for early depth rejection) and blended
  // (back to front).
  visible_.clear();
  rworld.cull(camera, visible_);
  opaque_.clear();
  blended_.clear();
  const Vec3 eye = camera.transform().position();
  const Vec3 fwd = camera.transform().forward();
  const bool shadowed = shadowsValid_ && lights.shadowMode > 0;
  for (ModelRenderer* r : visible_) {
    const GpuMesh* m = meshFor(*r);
    if (!m) continue;
    const Mat4 model = r->transform().localToWorld();
    const Material* mat = r->material.get();
    const float key = glm::dot(Vec3(model[3]) - eye, fwd);
    const Aabb box = m->bounds.transformed(model);
    if (const int lod = modelLod(camera, box, 1.f); lod > 0) m = meshFor(*r, lod);
    if (!m) continue;
    DrawItem d{m, model, mat, r->receiveShadows && shadowed && mayReceiveShadow(box), key};
    if (mat && (mat->transparent || mat->additive))
      blended_.push_back(d);
    else
      opaque_.push_back(d);
  }
  stats_.modelsDrawn += static_cast<int>(opaque_.size() + blended_.size());
  stats_.modelsCulled += static_cast<int>(rworld.renderers().size() - visible_.size());
  std::sort(opaque_.begin(), opaque_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.sortKey < b.sortKey; });
  std::sort(blended_.begin(), blended_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.sortKey > b.sortKey; });

  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // engine meshes wind clockwise seen from outside
  glDisable(GL_BLEND);

  if (shadowed) {
    // Soft: the hardware's 2x2 compare filter; hard: one texel.
    const GLint filter = lights.shadowMode == 2 && !hardShadowsOnly_ ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // The lit program without the shadow lookup [0] and with it [1]: what receives no shadow, or
  // lies wholly beyond their reach, takes the cheaper one.
  struct LitProgram {
    GLuint id;
    GLint tint, unlit, receive, additive, twoSided;
  };
  LitProgram programs[2];
  for (int i = 0; i < 2; ++i) {
    const GLuint p = i ? litProgram_ : litFlatProgram_;
    programs[i] = {p,
                   loc(p, "uTint"),
                   loc(p, "uUnlit"),
                   loc(p, "uReceive"),
                   loc(p, "uAdditive"),
                   loc(p, "uTwoSided")};
    bindFrameUniforms(p, camera, lights, settings);
    setUniform(loc(p, "uShadowOffset"), shadowsValid_ ? 1.5f * shadowTexel_ : 0.f);
    setUniform(programs[i].additive, 0.f);
  }
  const LitProgram* lit = nullptr;
  auto useLit = [&](bool withShadows) -> const LitProgram& {
    if (lit != &programs[withShadows]) {
      lit = &programs[withShadows];
      glUseProgram(lit->id);
    }
    return *lit;
  };
  auto setMaterial = [&](const Material* m, bool receive) {
    const LitProgram& p = useLit(receive);
    setUniform(p.tint, m ? m->color : Color{});
    setUniform(p.unlit, m && m->unlit ? 1.f : 0.f);
    setUniform(p.receive, receive ? 1.f : 0.f);
    const bool two = m && m->doubleSided;
    setUniform(p.twoSided, two ? 1.f : 0.f);
    if (two)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
  };
  // Opaque models: one instanced draw per mesh, material and shadow flag, batches nearest
  // first (shadowed ones, which are all near, before the rest: one program switch).
  if (!opaque_.empty()) {
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& x, const DrawItem& y) {
      if (x.mesh != y.mesh) return x.mesh < y.mesh;
      if (x.material != y.material) return x.material < y.material;
      return x.receiveShadows < y.receiveShadows;
    });
    instances_.clear();
    batches_.clear();
    for (size_t i = 0; i < opaque_.size(); ++i) {
      const DrawItem& d = opaque_[i];
      if (i == 0 || d.mesh != opaque_[i - 1].mesh || d.material != opaque_[i - 1].material ||
          d.receiveShadows != opaque_[i - 1].receiveShadows)
        batches_.push_back({d.mesh, d.material, d.receiveShadows, instances_.size(), 0, d.sortKey});
      Batch& b = batches_.back();
      ++b.count;
      b.nearest = std::min(b.nearest, d.sortKey);
      instances_.push_back(d.model);
    }
    std::sort(batches_.begin(), batches_.end(), [](const Batch& x, const Batch& y) {
      if (x.receive != y.receive) return x.receive;
      return x.nearest < y.nearest;
    });
    uploadInstances();
    for (const Batch& b : batches_) {
      setMaterial(b.material, b.receive);
      drawInstances(*b.mesh, b.first, b.count);
    }
  }

  if (flushWithinFrame_) glFlush();

  // Terrain, chunk by chunk.
  const Frustum frustum = camera.frustum();
  const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
  int terrainShadows = -1;  // the program the terrain's material was last set for
  for (const TerrainRef& t : terrainRefs_) {
    if (t.layer >= 0 && t.layer < 32 && !(mask >> t.layer & 1u)) continue;
    setConstantModel(t.model);
    // Level of detail of every chunk (visible or not: neighbours decide the skirts).
    const auto& chunks = t.terrain->chunks;
    chunkLod_.assign(chunks.size(), 0);
    chunkOrder_.clear();
    for (size_t i = 0; i < chunks.size(); ++i) {
      const TerrainChunk& c = chunks[i];
      if (!c.lods[0].mesh.vao) continue;
      const Aabb box = c.lods[0].mesh.bounds.transformed(t.model);
      const float dist = glm::length(glm::clamp(eye, box.min, box.max) - eye);
      int lod = 0;
      while (lod < kTerrainLods - 1 && dist > kTerrainLodDistance[lod]) ++lod;
      chunkLod_[i] = lod;
      if (frustum.intersects(box))
        chunkOrder_.push_back({dist, static_cast<int>(i), shadowed && mayReceiveShadow(box)});
    }
    // Near chunks first: what they cover never runs the fragment shader again.
    std::sort(chunkOrder_.begin(), chunkOrder_.end(),
              [](const ChunkDraw& a, const ChunkDraw& b) { return a.distance < b.distance; });
    const int cxN = t.terrain->chunksX, czN = t.terrain->chunksZ;
    auto useShadows = [&](bool on) {
      if (static_cast<int>(on) == terrainShadows) return;
      setMaterial(nullptr, on);
      terrainShadows = on;
    };
    auto drawRange = [&](GLsizei first, GLsizei count) {
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                     reinterpret_cast<void*>(static_cast<intptr_t>(first) * 2));
      ++stats_.drawCalls;
      stats_.triangles += count / 3;
    };
    int drawn = 0;
    for (const ChunkDraw& c : chunkOrder_) {
      const int i = c.chunk;
      if (flushWithinFrame_ && ++drawn % kChunksPerFlush == 0) glFlush();
      const int lod = chunkLod_[i];
      const TerrainLod& tl = chunks[i].lods[lod];
      const GpuMesh& m = tl.mesh;
      glBindVertexArray(m.vao);
      if (!c.shadows) {
        useShadows(false);
        drawRange(0, m.indices);
      } else {
        // Runs of neighbouring blocks that agree on the shadow lookup, one draw each.
        constexpr int kBlocks = kTerrainBlocks * kTerrainBlocks;
        bool runShadows = false;
        GLsizei runFirst = 0, runEnd = 0;
        for (int b = 0; b <= kBlocks; ++b) {
          const bool end = b == kBlocks;
          if (!end && tl.blocks[b][1] == 0) continue;
          const bool on = !end && mayReceiveShadow(tl.blockBounds[b].transformed(t.model));
          if (end || on != runShadows) {
            if (runEnd > runFirst) {
              useShadows(runShadows);
              drawRange(runFirst, runEnd - runFirst);
            }
            if (end) break;
            runShadows = on;
            runFirst = tl.blocks[b][0];
          }
          runEnd = tl.blocks[b][0] + tl.blocks[b][1];
        }
      }
      const int x = i % cxN, z = i / cxN;
      const int neighbour[4] = {x > 0 ? i - 1 : -1, x + 1 < cxN ? i + 1 : -1, z > 0 ? i - cxN : -1,
                                z + 1 < czN ? i + cxN : -1};
      // Skirts fill cracks a pixel wide: whichever program is current will do.
      for (int e = 0; e < 4; ++e)
        if (neighbour[e] >= 0 && chunkLod_[neighbour[e]] != lod && m.edges[e][1] > 0)
          drawRange(m.edges[e][0], m.edges[e][1]);
    }
  }

  if (flushWithinFrame_) glFlush();

  // Sky behind everything drawn so far: only uncovered pixels run its shader.
  if (camera.clearFlags == CameraClear::Skybox) {
    const Material* sky = camera.skyMaterial.get();
    if (!sky) sky = settings.skyMaterial.get();
    drawSky(camera, sky, settings, lights.sunTowards, lights.sunColor);
  }

  // Water.
  SkyDesc skyColors;
  if (const Material* sky = settings.skyMaterial.get(); sky && sky->isSky && !sky->sky.hasFaces())
    skyColors = sky->sky;
  for (const WaterSurface* w : rworld.waters()) {
    const int layer = w->object().layer;
    if (layer >= 0 && layer < 32 && !(mask >> layer & 1u)) continue;
    const Mat4 model = placement(w->transform());
    Aabb box;
    box.encapsulate(Vec3(-0.5f * w->size.x, -w->waveAmplitude, -0.5f * w->size.y));
    box.encapsulate(Vec3(0.5f * w->size.x, w->waveAmplitude, 0.5f * w->size.y));
    if (!frustum.intersects(box.transformed(model))) continue;
    const Material* mat = w->material.get();
    Color color = mat ? mat->color : Color{0.10f, 0.33f, 0.50f, 0.85f};
    const bool blend = !mat || mat->transparent || mat->additive;
    const GlTexture* tex = nullptr;
    if (mat && !mat->texture.empty()) {
      tex = &textures_.get(contentRoot_, mat->texture);
      if (!tex->id) tex = nullptr;
    }
    const GLuint wp = waterPrograms_[tex ? 1 : 0];
    bindFrameUniforms(wp, camera, lights, settings);
    const float k = w->waveLength > 0 ? 2 * 3.14159265f / w->waveLength : 0.f;
    const float travel = static_cast<float>(std::fmod(w->waveSpeed * time_, 1e5));
    // Vertex displacement fades where the grid is too coarse for the wave.
    const float cell = std::max(w->size.x, w->size.y) / kWaterGridCells;
    const float vertexAmp =
        w->waveLength > 0 ? w->waveAmplitude * std::clamp(w->waveLength / 4 / cell, 0.f, 1.f) : 0.f;
    setUniform(loc(wp, "uModel"), model);
    glUniform2f(loc(wp, "uSize"), w->size.x, w->size.y);
    setUniform(loc(wp, "uWave"), Vec4(vertexAmp, k, travel, 0));
    setUniform(loc(wp, "uWaveN"),
               Vec4(w->waveAmplitude, k, travel, static_cast<float>(std::fmod(time_, 1e4))));
    setUniform(loc(wp, "uWaterColor"), color);
    setUniform(loc(wp, "uSkyTop"), rgb(skyColors.top));
    setUniform(loc(wp, "uSkyHorizon"), rgb(settings.fog ? settings.fogColor : skyColors.horizon));
    setUniform(loc(wp, "uUnlit"), mat && mat->unlit ? 1.f : 0.f);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex->id);
    glDisable(GL_CULL_FACE);
    if (blend) {
      glEnable(GL_BLEND);
      if (mat && mat->additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    glBindVertexArray(waterGrid_.vao);
    const std::vector<char>& dry = dryTiles(*w);
    const GLsizei perTile = waterGrid_.indices / (kWaterTiles * kWaterTiles);
    int runStart = -1;
    auto flush = [&](int end) {
      if (runStart < 0) return;
      glDrawElements(GL_TRIANGLES, (end - runStart) * perTile, GL_UNSIGNED_SHORT,
                     reinterpret_cast<void*>(static_cast<intptr_t>(runStart * perTile * 2)));
      ++stats_.drawCalls;
      stats_.triangles += (end - runStart) * perTile / 3;
      runStart = -1;
    };
    for (int t = 0; t < kWaterTiles * kWaterTiles; ++t) {
      bool show = !dry[t];
      if (show) {
        const int tx = t % kWaterTiles, tz = t / kWaterTiles;
        Aabb tile;
        tile.encapsulate(Vec3((-0.5f + float(tx) / kWaterTiles) * w->size.x, -w->waveAmplitude,
                              (-0.5f + float(tz) / kWaterTiles) * w->size.y));
        tile.encapsulate(Vec3((-0.5f + float(tx + 1) / kWaterTiles) * w->size.x, w->waveAmplitude,
                              (-0.5f + float(tz + 1) / kWaterTiles) * w->size.y));
        show = frustum.intersects(tile.transformed(model));
      }
      if (show && runStart < 0) runStart = t;
      if (!show) flush(t);
    }
    flush(kWaterTiles * kWaterTiles);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // Blended models, far to near.
  if (!blended_.empty()) {
    lit = nullptr;  // the sky and the water had their own programs
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    instances_.clear();
    for (const DrawItem& d : blended_) instances_.push_back(d.model);
    uploadInstances();
    for (size_t i = 0; i < blended_.size(); ++i) {
      const DrawItem& d = blended_[i];
      const bool add = d.material && d.material->additive;
      glBlendFunc(add ? GL_ONE : GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      setMaterial(d.material, d.receiveShadows);
      setUniform(lit->additive, add ? 1.f : 0.f);
      drawInstances(*d.mesh, i, 1);
      setUniform(lit->additive, 0.f);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  drawParticles(world, camera, settings);
  glBindVertexArray(0);
}

void SceneRenderer::buildSkyDome() {
  // Rings crowd the horizon, where the fog blend changes fastest.
  const float rings[] = {-90, -45, -22, -11, -5, -2, 0, 2, 4, 7, 11, 16, 23, 32, 45, 60, 75, 90};
  const int seg = 32, nr = static_cast<int>(std::size(rings));
  std::vector<float> v;
  for (int r = 0; r < nr; ++r)
    for (int i = 0; i <= seg; ++i) {
      const float el = glm::radians(rings[r]), az = 2 * 3.14159265f * i / seg;
      v.insert(v.end(), {std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)});
    }
  std::vector<uint16_t> idx;
  for (int r = 0; r + 1 < nr; ++r)
    for (int i = 0; i < seg; ++i) {
      const uint16_t a = static_cast<uint16_t>(r * (seg + 1) + i), b = a + 1,
                     c = static_cast<uint16_t>(a + seg + 1), d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  glGenVertexArrays(1, &skyDome_.vao);
  glBindVertexArray(skyDome_.vao);
  glGenBuffers(1, &skyDome_.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, skyDome_.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glGenBuffers(1, &skyDome_.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyDome_.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  skyDome_.indices = static_cast<GLsizei>(idx.size());
}

void SceneRenderer::drawSky(const Camera& camera, const Material* sky, const RenderSettings& s,
                            Vec3 sunTowards, Vec3 sunColor) {
  GLuint cube = 0;
  if (sky && sky->isSky && sky->sky.hasFaces()) cube = cubeFor(*sky);
  const Vec3 eye = camera.transform().position();
  // Inside the far plane whatever the clip distances.
  const float radius = std::max(camera.nearClipPlane * 4, camera.farClipPlane * 0.5f);
  const float fogMix = s.fog ? 0.85f : 0.f;
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  if (cube) {
    glUseProgram(skyCubeProgram_);
    const GLuint p = skyCubeProgram_;
    setUniform(loc(p, "uInvViewProj"), glm::inverse(camera.viewProjectionMatrix()));
    setUniform(loc(p, "uCamPos"), eye);
    setUniform(loc(p, "uFogColor"), rgb(s.fogColor));
    setUniform(loc(p, "uFogMix"), fogMix);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  } else {
    const GLuint p = skyProgram_;
    glUseProgram(p);
    const SkyDesc d = sky && sky->isSky ? sky->sky : SkyDesc{};
    // A plain material (no sky block) tints the default gradient with its colour.
    const Vec3 tint = sky && !sky->isSky ? rgb(sky->color) : Vec3(1);
    setUniform(loc(p, "uViewProj"), camera.viewProjectionMatrix());
    setUniform(loc(p, "uCamPos"), eye);
    setUniform(loc(p, "uRadius"), radius);
    setUniform(loc(p, "uTop"), rgb(d.top) * tint);
    setUniform(loc(p, "uHorizon"), rgb(d.horizon) * tint);
    setUniform(loc(p, "uBottom"), rgb(d.bottom) * tint);
    setUniform(loc(p, "uSunDir"), sunTowards);
    setUniform(loc(p, "uSunColor"), sunColor);
    setUniform(loc(p, "uFogColor"), rgb(s.fogColor));
    setUniform(loc(p, "uFogMix"), fogMix);
    glBindVertexArray(skyDome_.vao);
    glDrawElements(GL_TRIANGLES, skyDome_.indices, GL_UNSIGNED_SHORT, nullptr);
    // The sun itself, when it is in front of the camera and above the horizon.
    const Vec3 fwd = camera.transform().forward();
    if (glm::length(sunColor) > 0.01f && sunTowards.y > -0.05f &&
        glm::dot(sunTowards, fwd) > 0.1f) {
      glUseProgram(sunProgram_);
      const GLuint q = sunProgram_;
      const Vec3 up0 = std::abs(sunTowards.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
      const Vec3 right = glm::normalize(glm::cross(up0, sunTowards));
      const Vec3 up = glm::cross(sunTowards, right);
      setUniform(loc(q, "uViewProj"), camera.viewProjectionMatrix());
      setUniform(loc(q, "uCamPos"), eye);
      setUniform(loc(q, "uRadius"), radius);
      setUniform(loc(q, "uSunDir"), sunTowards);
      setUniform(loc(q, "uRight"), right);
      setUniform(loc(q, "uUp"), up);
      setUniform(loc(q, "uSize"), 0.45f);
      setUniform(loc(q, "uSunColor"), sunColor);
      setUniform(loc(q, "uFogMix"), fogMix);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
      glBindVertexArray(emptyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 6);
      glDisable(GL_BLEND);
      ++stats_.drawCalls;
    }
  }
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void SceneRenderer::drawParticles(World& world, const Camera& camera, const RenderSettings& s) {
  particleScratch_.clear();
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  const Frustum frustum = camera.frustum();
  const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
  world.forEachActive([&](Object& o) {
    const auto* e = o.getComponent<ParticleEmitter>();
    if (!e || !e->enabled() || e->particles().empty()) return true;
    if (o.layer >= 0 && o.layer < 32 && !(mask >> o.layer & 1u)) return true;
    for (const ParticleEmitter::Particle& p : e->particles()) {
      const float h = p.size * 0.5f;
      bool inside = true;
      for (const Vec4& pl : frustum.planes())
        if (glm::dot(Vec3(pl), p.position) + pl.w < -h) inside = false;
      if (!inside) continue;
      const Vec3 rx = right * h, uy = up * h;
      const Vec3 c[4] = {p.position - rx - uy, p.position - rx + uy, p.position + rx + uy,
                         p.position + rx - uy};
      const float uv[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      for (int i : {0, 1, 2, 0, 2, 3}) {
        particleScratch_.insert(particleScratch_.end(),
                                {c[i].x, c[i].y, c[i].z, uv[i][0], uv[i][1], p.color.r, p.color.g,
                                 p.color.b, p.color.a});
      }
      ++stats_.particles;
    }
    return true;
  });
  if (particleScratch_.empty()) return;
  glUseProgram(particleProgram_);
  setUniform(loc(particleProgram_, "uViewProj"), camera.viewProjectionMatrix());
  setUniform(loc(particleProgram_, "uCamPos"), camera.transform().position());
  float mode = 0;
  if (s.fog) mode = s.fogMode == FogMode::Linear ? 1.f : 2.f;
  setUniform(loc(particleProgram_, "uFog"), Vec4(s.fogStart, s.fogEnd, s.fogDensity, mode));
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const size_t bytes = particleScratch_.size() * sizeof(float);
  if (bytes > particleCapacity_) {
    particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr,
                 GL_STREAM_DRAW);
  } else {
    // Orphan the old storage so the driver need not wait for the previous frame's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleScratch_.data());
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleScratch_.size() / 9));
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace rw::desktop

// The scene renderer. Sections, in the order a frame runs them:
//   [SECTION] Set-up          programs, shared grids, the shadow map
//   [SECTION] GPU copies      caches of models (shared per model file), terrain, sky cube maps
//   [SECTION] Frame           gather, cameras, then the next frame's shadow map
//   [SECTION] Camera passes   opaque models, terrain, sky, water, blended models, particles
// Shader sources are in Shaders.cpp, mesh building in MeshBuilding.cpp.
#include "backends/desktop/SceneRenderer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "backends/desktop/Shaders.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TerrainLook.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/Content.h"
#include "engine/scene/HeightField.h"
#include "engine/ui/Texture.h"

namespace rw::desktop {

namespace {

// Caps the far end of the view that fitShadowView encloses. The map has a fixed number of texels,
// so raising this value makes each texel cover more ground and shadows coarser.
constexpr float kShadowDistance = 80;  // metres of the view that get shadows
// Chunks nearer than the first distance draw every cell, then every second, then every fourth.
constexpr float kTerrainLodDistance[kTerrainLods - 1] = {55, 130};
// A model's radius on screen in pixels below which it takes the next coarser level of detail.
constexpr float kLodPixels[SceneRenderer::kModelLods - 1] = {30, 12};
// With flushing on, drawTerrain calls glFlush just before the 8th, 16th, 24th and so on visible
// chunk of a terrain.
constexpr int kChunksPerFlush = 8;       // see setFlushWithinFrame
// Used twice: render sweeps the caches each time the frame count is a multiple of this, and the
// sweep drops entries older than this. An entry therefore outlives its last use by 241 to 480
// frames: one last used in frame 240 is exactly 240 old at frame 480, stays, and goes at frame
// 720.
constexpr uint64_t kForgetFrames = 240;  // GPU copies unused this long are let go

// Looked up by name on each call. GL answers -1 for a name the program does not use, and glUniform
// calls ignore -1, so bindFrameUniforms can send one list of uniforms to programs that use
// different parts of it.
GLint loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Water tile t (rows along +z) of a surface this size, in the surface's space: x0, z0, x1, z1.
Vec4 waterTile(Vec2 size, int t) {
  // For example t = 10 gives tx = 2, tz = 1; on an 80 by 80 surface that is x from -20 to -10 and
  // z from -30 to -20. The order must match the tile order of buildWaterGrid, because
  // drawWaterTiles turns t straight into an index offset.
  const int tx = t % kWaterTiles, tz = t / kWaterTiles;
  return Vec4((-0.5f + float(tx) / kWaterTiles) * size.x,
              (-0.5f + float(tz) / kWaterTiles) * size.y,
              (-0.5f + float(tx + 1) / kWaterTiles) * size.x,
              (-0.5f + float(tz + 1) / kWaterTiles) * size.y);
}

// Rotation, then translation, with the transform's scale left out: a water surface takes its
// extent from its own size, and drawing, culling and the dry tile test must all agree on that.
Mat4 placement(const Transform& t) {
  return glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
}

}  // namespace

// The lights as one camera's passes see them, filled by frameLights and copied into uniforms by
// bindFrameUniforms. The defaults stand for a scene with no active sun: a valid unit direction,
// but black light and no shadows.
struct SceneRenderer::FrameLights {
  // Unit vector from the scene to the sun, the reverse of the light's own direction.
  Vec3 sunTowards{0, 1, 0};
  Vec3 sunColor{0, 0, 0};
  // 0 none, 1 hard, 2 soft; renderCamera derives the shadow map's filter from it.
  int shadowMode = 0;
  // How many leading entries of the two arrays below are filled; the rest are not to be read. In
  // pointPos, w carries the light's range.
  int points = 0;
  Vec4 pointPos[kMaxPointLights];
  Vec3 pointColor[kMaxPointLights];
};

// [SECTION] Set-up

SceneRenderer::SceneRenderer() = default;

// Needs the GL context current. A sky that failed to load is stored as texture 0, which
// glDeleteTextures ignores, so cubes_ needs no test per entry; programs compiled on demand may
// still be 0 and are tested.
SceneRenderer::~SceneRenderer() {
  for (auto& [k, m] : modelMeshes_) release(m);
  for (auto& [k, e] : inlineMeshes_) release(e.lods);
  for (auto& [k, t] : terrains_) release(t.mesh);
  for (auto& [k, c] : cubes_) glDeleteTextures(1, &c);
  for (GLuint p : {litProgram_, litFlatProgram_, depthProgram_, skyProgram_, sunProgram_,
                   skyCubeProgram_, particleProgram_, waterPrograms_[0], waterPrograms_[1],
                   waterPrograms_[2], waterPrograms_[3], waterPrograms_[4], waterPrograms_[5]})
    if (p) glDeleteProgram(p);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  release(waterGrid_.arrays);
  release(particles_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  release(skyDome_.arrays);
}

// Returns false when one of the programs compiled here fails. Of the six water programs just the
// untextured grid one is required: drawWater does without the quad and flat ones, and the others
// are compiled when a scene first asks for them.
bool SceneRenderer::init() {
  auto compile = [](const char* name, const ShaderSources& s) {
    return compileProgram(name, s.vertex, s.fragment);
  };
  litProgram_ = compile("lit", litShader(true));
  litFlatProgram_ = compile("litNoShadow", litShader(false));
  depthProgram_ = compile("depth", depthShader());
  skyProgram_ = compile("sky", skyDomeShader());
  sunProgram_ = compile("sun", sunShader());
  skyDome_ = buildSkyDome();
  particleProgram_ = compile("particles", particleShader());
  if (!litProgram_ || !litFlatProgram_ || !depthProgram_ || !skyProgram_ || !sunProgram_ ||
      !particleProgram_ || !waterProgram(false, WaterTiles::Grid))
    return false;
  // A core profile refuses to draw with no vertex array bound, even when the draw reads no
  // attributes. The sun and the cube sky bind this one.
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);
  waterGrid_ = buildWaterGrid();
  // Position, corner, colour; filled per frame.
  particles_ = makeVertexArray(nullptr, 0, 36,
                               {{0, 3}, {1, 2, GL_FLOAT, false, 12}, {2, 4, GL_FLOAT, false, 20}});

  // Samplers never move.
  glUseProgram(litProgram_);
  // Unit 1 is kept for the shadow map, which renderCamera binds there for each camera. Unit 0
  // stays free for water textures and sky cube maps, so binding those does not displace the map.
  setUniform(loc(litProgram_, "uShadowMap"), 1);
  glUseProgram(0);
  // Desktop GL filters each cube face on its own unless told otherwise, which shows as lines along
  // the edges of the sky; GLES 3 filters across faces by itself and has no such switch.
  if (glslDialect() == GlslDialect::Core330) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  return true;
}

// Programs a scene may never use are compiled on first use: each costs a software rasteriser
// compile time and memory for its code.
GLuint SceneRenderer::waterProgram(bool textured, WaterTiles tiles) {
  // Untextured programs take slots 0 to 2, textured ones 3 to 5. The names below follow the order
  // grid, quads, flat, so the values of WaterTiles must run 0, 1, 2 in that order.
  const int i = (textured ? 3 : 0) + static_cast<int>(tiles);
  // The tried flag, not the program, decides: a program that failed to compile stays 0 and is not
  // compiled again each frame. Callers must therefore cope with 0.
  if (waterTried_[i]) return waterPrograms_[i];
  waterTried_[i] = true;
  static const char* const names[6] = {"water",         "waterQuads",         "waterFlat",
                                       "waterTextured", "waterTexturedQuads", "waterTexturedFlat"};
  const ShaderSources src = waterShader(textured, tiles);
  GLuint p = compileProgram(names[i], src.vertex, src.fragment);
  // glUniform acts on the program in use, so it has to be bound to set its sampler. It stays bound
  // afterwards; drawWater binds each program again in bindFrameUniforms before relying on it.
  if (p && textured) {
    glUseProgram(p);
    setUniform(loc(p, "uTex"), 0);
  }
  waterPrograms_[i] = p;
  return p;
}

// Compiled at most once, like the water programs. On 0 drawSky falls back to the gradient dome.
GLuint SceneRenderer::skyCubeProgram() {
  if (!skyCubeTried_) {
    skyCubeTried_ = true;
    const ShaderSources src = skyCubeShader();
    skyCubeProgram_ = compileProgram("skyCube", src.vertex, src.fragment);
    if (skyCubeProgram_) {
      glUseProgram(skyCubeProgram_);
      setUniform(loc(skyCubeProgram_, "uCube"), 0);
    }
  }
  return skyCubeProgram_;
}

// Just records the wish; ensureShadowMap reallocates at the next shadow pass. Zero or less makes
// renderShadows return early, which turns shadows off.
void SceneRenderer::setShadowMapSize(int texels) { shadowSize_ = texels; }
// Makes renderCamera sample the shadow map with the nearest filter even for a sun that asks for
// soft shadows.
void SceneRenderer::setHardShadowsOnly(bool on) { hardShadowsOnly_ = on; }
// Makes renderCamera and drawTerrain call glFlush between parts of a frame, so the driver is
// handed work before the frame is fully recorded.
void SceneRenderer::setFlushWithinFrame(bool on) { flushWithinFrame_ = on; }

// Leaves either a complete framebuffer of the requested size or both names at 0, which shadowPass
// and renderShadows read as no shadows. It changes the framebuffer binding, so callers have to
// bind their own target again.
void SceneRenderer::ensureShadowMap() {
  if (shadowSize_ == shadowAllocated_ && shadowTex_) return;
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  shadowTex_ = shadowFbo_ = 0;
  shadowAllocated_ = shadowSize_;
  // A new texture holds no usable depth. Without this reset shadowPass could find the casters
  // unchanged and skip drawing into it.
  shadowMapDrawn_ = false;
  if (shadowSize_ <= 0) return;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits: the map's depth is linear (an orthographic light), a step of 2^-16 of a few hundred
  // metres is millimetres, and half the bytes to clear, write and look up.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // The default minifying filter wants mipmaps, and a texture without them would count as
  // incomplete. renderCamera later switches this filter between linear and nearest.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Turns a lookup into a comparison with the stored depth. With the linear filter the hardware
  // blends the results of neighbouring comparisons, which is what softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has depth and no colour image, so colour drawing and reading are switched off
  // for it.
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

void SceneRenderer::uploadInstances() {
  // Sends instances_ to the one instance buffer that all instanced draws share. Each pass replaces
  // the contents, so a pass must issue its draws before the next one uploads.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t bytes = instances_.size() * sizeof(Mat4);
  // Growth at least doubles, so a slowly growing scene does not change the size every frame. With
  // 64 bytes a matrix, 10 instances give 640 bytes; an eleventh needs 704 and the capacity goes to
  // 1280.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Fresh storage each pass, so no draw still reading the old contents has to finish first.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
               GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

// Draws count copies of a mesh with the matrices from instances_[first] on; uploadInstances must
// have run for the current list. The starting instance is chosen by moving the attribute pointers,
// so the mesh's vertex array is changed on each call and nothing may rely on its old offsets.
void SceneRenderer::drawInstances(const GpuMesh& m, size_t first, size_t count) {
  glBindVertexArray(m.arrays.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // A matrix attribute takes four slots, one a column. For first = 3 the columns start at bytes
  // 192, 208, 224 and 240.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(first * sizeof(Mat4) + c * sizeof(Vec4)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indices,
                          m.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int64_t>(m.indices / 3) * static_cast<int64_t>(count);
}

// For meshes that have no arrays enabled on attributes 3 to 6, such as terrain: GL then feeds each
// vertex this constant value. It belongs to the context and not to the vertex array, so one call
// serves all chunks of a terrain.
void SceneRenderer::setConstantModel(const Mat4& m) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, &m[c][0]);
}

// Finds or makes the GPU copy at one level of detail. Renderers without parts of their own share a
// copy by model path, so they get the same pointer and drawOpaque can batch them; the others get a
// copy each. Null means there is nothing to draw.
const GpuMesh* SceneRenderer::meshFor(const ModelRenderer& r, int lod) {
  if (r.parts.empty()) {
    // A model file's mesh is immutable for the run: one GPU copy shared by every unit.
    const std::string& path = r.model.path();
    if (path.empty()) return nullptr;
    return modelLodMesh(modelMeshes_[path], r, lod);
  }
  // Keyed by the renderer's address, so the stored model path and parts are compared each time.
  // That catches edited parts, and also another renderer that came to live at the same address
  // with a different shape. release also clears the made flags, which makes modelLodMesh build
  // again.
  InlineMesh& e = inlineMeshes_[&r];
  // The stamp releaseUnused goes by; a renderer nobody asks for any more ages out.
  e.lastFrame = frame_;
  if (!e.lods.made[0] || e.model != r.model.path() || e.parts != r.parts) {
    release(e.lods);
    e.model = r.model.path();
    e.parts = r.parts;
  }
  return modelLodMesh(e.lods, r, lod);
}

// Picks the level from the size of the box's bounding sphere on screen; a bias above 1 gives
// coarser levels sooner. With 1080 pixels of height and a 60 degree field of view the scale is
// about 935, so a radius of 1 m at 40 m is 23 pixels and takes level 1, and at 80 m it is under 12
// and takes level 2.
int SceneRenderer::modelLod(const Camera& camera, const Aabb& box, float bias) {
  // Pixels per radian at the middle of the view.
  const float scale =
      camera.pixelRect().w / (2 * std::tan(glm::radians(std::max(camera.fieldOfView, 1.f)) / 2));
  const float radius = 0.5f * glm::length(box.size());
  const float dist = glm::length(box.center() - camera.transform().position());
  // With the eye inside the sphere the model fills the view, so it gets full detail; this also
  // keeps a zero distance out of the division below.
  if (dist <= radius) return 0;
  const float pixels = radius / dist * scale / bias;
  return pixels >= kLodPixels[0] ? 0 : (pixels >= kLodPixels[1] ? 1 : 2);
}

// Colours are baked into the terrain's vertices, so a copy is good for one palette and one water
// level, and a change in either frees it and builds anew. Palettes are compared by address, so a
// palette has to stay put and keep its contents while in use.
const SceneRenderer::GpuTerrain* SceneRenderer::terrainFor(
    const std::shared_ptr<const HeightField>& field, float waterLevel,
    const TerrainPalette& palette) {
  auto it = terrains_.find(field.get());
  if (it != terrains_.end() && it->second.field == field && it->second.palette == &palette &&
      std::abs(it->second.waterLevel - waterLevel) < 0.01f) {
    // Stamped on each use so that releaseUnused spares terrains still standing in the world.
    it->second.lastFrame = frame_;
    return &it->second;
  }
  if (it != terrains_.end()) {
    release(it->second.mesh);
    terrains_.erase(it);
  }
  GpuTerrain t{field, waterLevel, &palette, buildTerrain(*field, waterLevel, palette), frame_};
  return &terrains_.emplace(field.get(), std::move(t)).first->second;
}

// Loads the six faces once per set of paths. A failure is cached as 0 as well, so bad files are
// neither read nor reported again, and drawSky shows the gradient instead. These textures have no
// age and live as long as the renderer.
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
    // A cube map is complete only when its faces are square and of equal size, so the first face
    // sets the size for the others; size is 0 until one has loaded.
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
    // No mipmaps are uploaded, so the minifying filter must be one that does not ask for them.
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
  // Lists this frame's terrains with their GPU copies, for drawTerrain and for the dry tile test
  // of the water. It has to run before the cameras. The world is walked first and the copies made
  // afterwards, because the palette for shared terrains may turn up after the terrain that needs
  // it.
  terrainRefs_.clear();
  // A value far below anything real that means no water; the loop at the end tests for it with
  // some slack.
  float waterLevel = -1e9f;
  RenderWorld& rw = world.system<RenderWorld>();
  // Only the first surface counts: a terrain's shoreline colours can follow one water level.
  for (const WaterSurface* w : rw.waters()) {
    waterLevel = w->transform().position().y;
    break;
  }
  // Shared terrains (under every level) take the palette of the level's own, found on the way.
  struct Found {
    std::shared_ptr<const HeightField> field;
    const Object* object;
    // Null when the object has no look of its own; such a terrain gets the meadow palette.
    const TerrainLook* look;
  };
  std::vector<Found> found;
  const TerrainPalette* lead = nullptr;
  world.forEachActive([&](Object& o) {
    if (const auto* tc = o.getComponent<TerrainCollider>(); tc && tc->enabled()) {
      if (auto field = tc->data(); field && !field->empty()) {
        const auto* look = o.getComponent<TerrainLook>();
        // The first look that is not shared wins, and later ones do not replace it.
        if (look && !look->shared && !lead) lead = &look->resolved();
        found.push_back({std::move(field), &o, look});
      }
    }
    return true;
  });
  for (const Found& f : found) {
    // Into the field's own heights, which is what the colouring works in: water at 12 over a
    // terrain object at 5 lies at 7. Without water the level is put 10 below the lowest sample, so
    // that no ground counts as shore or seabed.
    const float localWater = waterLevel - f.object->transform().position().y;
    terrainRefs_.push_back(
        {terrainFor(f.field, waterLevel > -1e8f ? localWater : f.field->minHeight() - 10,
                    f.look ? f.look->drawnWith(lead) : TerrainPalettes::meadow()),
         f.object->transform().localToWorld(), f.object->layer});
  }
}

// Draws one frame into whatever framebuffer is bound on entry: gather, then each active camera in
// depth order, then the cache sweep and a reset of GL state. It uses the shadow map left by an
// earlier renderShadows.
void SceneRenderer::render(World& world, int width, int height) {
  ++frame_;
  stats_ = Stats{};
  time_ = world.time().time();
  contentRoot_ = Content::rootOf(&world);
  // The caller may have bound an offscreen target, so its name is read rather than taken to be 0;
  // the shadow pass binds others and has to be undone.
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  target_ = static_cast<GLuint>(target);

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  // glClear obeys the scissor box and the depth and colour masks, so all three are put back before
  // the clear further down.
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
      // Only the first active camera matters, since it draws first. One that clears depth alone,
      // or covers part of the screen, would let old colour show through, and then the full clear
      // is needed.
      covered = c->clearFlags != CameraClear::DepthOnly && c->rect == Vec4(0, 0, 1, 1);
      break;
    }
  glClear(covered ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  gather(world);
  // Normally the map was drawn after the previous frame (renderShadows); the first frame of a
  // run draws it now.
  if (!shadowReady_) {
    // Also reached on frames after one that produced no map, for instance without a sun;
    // renderShadows then returns early and costs little. It may leave another framebuffer and
    // viewport set, so both are restored.
    renderShadows(world);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width, height);
  }
  // Held fixed for all cameras of the frame, which share one map.
  shadowsValid_ = shadowReady_;
  for (const Camera* c : cameras) {
    if (!c->isActiveAndEnabled()) continue;
    renderCamera(world, *c);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  // After the cameras, so entries used in this frame carry its number and survive; the pointers in
  // terrainRefs_ thus stay good until the next gather.
  if (frame_ % kForgetFrames == 0) releaseUnused();
  // beginCamera turned the scissor on and the passes leave culling and depth testing as they need
  // them; this hands neutral state to whatever draws next.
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

// Sweeps the three caches whose entries carry a lastFrame. Meshes shared by model path and sky
// cube maps are not among them and are kept.
void SceneRenderer::releaseUnused() {
  // Entries no frame has asked for in kForgetFrames frames, released first.
  auto forget = [&](auto& cache, auto drop) {
    for (auto it = cache.begin(); it != cache.end();)
      if (frame_ - it->second.lastFrame > kForgetFrames) {
        // The GL objects are freed while the entry still holds their names; erase then yields the
        // next valid iterator.
        drop(it->second);
        it = cache.erase(it);
      } else {
        ++it;
      }
  };
  forget(inlineMeshes_, [](InlineMesh& e) { release(e.lods); });
  forget(dryTiles_, [](DryTiles&) {});
  forget(terrains_, [](GpuTerrain& t) { release(t.mesh); });
}

// Brings the shadow map up to date for one camera and sun. The order is fixed: collectCasters
// culls and picks levels with the volume and texel size that fitShadowView has just set. It
// borrows opaque_ as its list and leaves it empty.
void SceneRenderer::shadowPass(const Camera& camera, Vec3 sunTowards) {
  ensureShadowMap();
  if (!shadowFbo_) return;
  fitShadowView(camera, sunTowards);
  collectCasters(camera);
  // The same light, casters and places as the map already holds: it would come out the same.
  shadowCastersNow_.clear();
  // The signature of a caster is its vertex array, index count, sidedness and matrix, in drawing
  // order. One moved model is enough to draw the whole map again.
  for (const DrawItem& d : opaque_)
    shadowCastersNow_.push_back({d.mesh->arrays.vao, d.mesh->indices, twoSided(d), d.model});
  const bool unchanged =
      shadowMapDrawn_ && shadowVP_ == shadowDrawnVP_ && shadowCastersNow_ == shadowCasters_;
  // Swapping rather than copying keeps the storage of both lists for the next pass.
  std::swap(shadowCasters_, shadowCastersNow_);
  shadowDrawnVP_ = shadowVP_;
  // The map still holds the right depths, but the borrowed list must be emptied here too, as
  // drawCasters does otherwise.
  if (unchanged) {
    opaque_.clear();
    return;
  }
  drawCasters();
}

void SceneRenderer::fitShadowView(const Camera& camera, Vec3 sunTowards) {
  // A sphere around the first kShadowDistance metres of the view: the box does not change size
  // as the camera turns, and snapping its centre to whole texels keeps edges from crawling.
  const float n = std::max(camera.nearClipPlane, 0.01f);
  // A camera that sees less far than kShadowDistance gets a smaller sphere and so finer texels.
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
  // Rounding up to whole metres hides the tiny float differences between frames, which would
  // otherwise change the texel size and undo the snapping below. A radius of 63.2 becomes 64, and
  // with 2048 texels each one covers 0.0625 m.
  radius = std::ceil(radius);
  const Vec3 dir = -sunTowards;  // the way the light travels
  // lookAt needs an up vector that is not parallel to the view direction, so a sun near the zenith
  // switches to z.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float back = 250;  // casters this far towards the sun still land in the map
  // The eye stands radius + back in front of the centre, so the far side of the sphere lies at 2 *
  // radius + back, exactly the far plane of the projection below.
  const Mat4 view = glm::lookAtLH(center - dir * (radius + back), center, up);
  Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.f, 2 * radius + back);
  const Mat4 vp0 = proj * view;
  // Snapping follows where the world's origin lands in the map. Clip space spans 2 units, so one
  // texel is 1 / half. With 1024 texels, 0.1003 is 51.35 texels, is rounded to 51, and the
  // projection shifts by about -0.0007.
  Vec4 o = vp0 * Vec4(0, 0, 0, 1);
  const float half = shadowSize_ * 0.5f;
  const Vec2 snapped = glm::round(Vec2(o) * half) / half;
  // Shifting after the projection is a plain offset here, because an orthographic projection keeps
  // w at 1.
  proj = glm::translate(Mat4(1), Vec3(snapped - Vec2(o), 0)) * proj;
  shadowVP_ = proj * view;
  // Metres per texel; collectCasters uses it to choose levels of detail and bindLitPrograms to set
  // the shadow offset.
  shadowTexel_ = 2 * radius / shadowSize_;
  shadowVolume_ = Frustum::fromViewProjection(shadowVP_);
  shadowLightDir_ = dir;
}

// Goes through all renderers, not just those the camera sees, since a model out of view can throw
// its shadow into it; the light's volume does the culling. Results go to opaque_, and the boxes to
// casterBoxes_ for mayReceiveShadow.
void SceneRenderer::collectCasters(const Camera& camera) {
  casterBoxes_.clear();
  RenderWorld& rworld = *RenderWorld::current();
  opaque_.clear();
  for (ModelRenderer* r : rworld.renderers()) {
    if (!r->castShadows) continue;
    const int layer = r->object().layer;
    // Bit n of the mask stands for layer n. Layers outside 0 to 31 have no bit and are drawn
    // regardless.
    if (layer >= 0 && layer < 32 && !(static_cast<uint32_t>(camera.cullingMask) >> layer & 1u))
      continue;
    const GpuMesh* m = meshFor(*r);
    if (!m) continue;
    const Material* mat = r->material.get();
    // See-through and additive surfaces would throw a solid shadow, so they throw none.
    if (mat && (mat->additive || mat->transparent)) continue;
    const Mat4 model = r->transform().localToWorld();
    const Aabb box = m->bounds.transformed(model);
    if (!shadowVolume_.intersects(box)) continue;
    // The box of the full model is kept whatever level is drawn below, so the test for receivers
    // does not depend on the level.
    casterBoxes_.push_back(box);
    // Never finer than the frame will draw the model (a finer caster would stand out of the
    // drawn surface and shade it): the frame after this one picks its levels a little later.
    // Nor finer than the map's texels can show.
    const float texels = 0.5f * glm::length(box.size()) / shadowTexel_;
    // The thresholds for screen pixels serve for texels too: a box with a diagonal of 2 m has a
    // radius of 1 m, which at 0.0625 m a texel is 16 texels and gives level 1. The coarser of the
    // two answers is used.
    const int texelLod = texels >= kLodPixels[0] ? 0 : (texels >= kLodPixels[1] ? 1 : 2);
    if (const int lod = std::max(modelLod(camera, box, 1.15f), texelLod); lod > 0)
      m = meshFor(*r, lod);
    if (!m) continue;
    opaque_.push_back(DrawItem{m, model, mat, false, 0});
  }
  // Double-sided (open) meshes last, without culling.
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& x, const DrawItem& y) {
    // Within each group equal meshes must stand next to each other, as drawCasters draws each such
    // run with one call.
    if (twoSided(x) != twoSided(y)) return twoSided(y);
    return x.mesh < y.mesh;
  });
}

bool SceneRenderer::twoSided(const DrawItem& d) { return d.material && d.material->doubleSided; }

// Draws the sorted casters into the map and empties the list. The shadow framebuffer and its
// viewport stay set; render and renderShadows bind other targets afterwards.
void SceneRenderer::drawCasters() {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  // With depth writes off, glClear would leave the old depths in the map.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Of a closed mesh only faces towards the light can be nearest to it, so culling the others
  // leaves the map as it was at half the rasterising.
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the light, more on slanted faces, so that a lit
  // surface does not shade itself through rounding.
  glPolygonOffset(2.f, 4.f);
  glUseProgram(depthProgram_);
  setUniform(loc(depthProgram_, "uViewProj"), shadowVP_);
  instances_.clear();
  for (const DrawItem& d : opaque_) instances_.push_back(d.model);
  uploadInstances();
  // instances_ was filled in the order of opaque_, so the run from i to j is also the range of
  // matrices to draw.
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

// A cautious test that lets receivers out of reach take the cheaper program: true may turn out to
// be no shadow, but false must be certain. It sweeps each caster's box along the light and
// compares footprints in x and z. It needs the volume, direction and boxes of the latest
// shadowPass.
bool SceneRenderer::mayReceiveShadow(const Aabb& box) const {
  if (!shadowVolume_.intersects(box)) return false;
  const Vec3 d = shadowLightDir_;
  if (d.y > -0.01f) return true;  // light along the ground: sweeps are unbounded
  for (const Aabb& c : casterBoxes_) {
    // The stretch of the sweep at the box's heights: from the caster's bottom reaching the box's
    // top to its top reaching the box's bottom.
    const float t0 = std::max(0.f, (c.min.y - box.max.y) / -d.y);
    // t is the distance along the light. A caster from 2 to 4 m high over a box from 0 to 1 m,
    // with d.y = -0.5, gives t0 = (2 - 1) / 0.5 = 2 and t1 = (4 - 0) / 0.5 = 8.
    const float t1 = (c.max.y - box.min.y) / -d.y;
    if (t1 < t0) continue;  // the caster lies wholly below the box
    const Vec3 a = d * t0, b = d * t1;
    // The rectangle around the caster's footprint at both ends of the stretch. It is larger than
    // the true sweep, which errs on the cautious side.
    const Vec2 lo(std::min(a.x, b.x) + c.min.x, std::min(a.z, b.z) + c.min.z);
    const Vec2 hi(std::max(a.x, b.x) + c.max.x, std::max(a.z, b.z) + c.max.z);
    if (lo.x <= box.max.x && hi.x >= box.min.x && lo.y <= box.max.z && hi.y >= box.min.z)
      return true;
  }
  return false;
}

// Draws the map with the world as it stands, for the next render to use. The map is fitted to the
// first active camera; further cameras sample that same map.
void SceneRenderer::renderShadows(World& world) {
  // Cleared first, so each early return below leaves shadows off rather than an old map in use.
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
  // A fixed binding, not the caller's target: render binds its own again after calling this.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowReady_ = shadowFbo_ != 0;
}

// Sets everything that stays the same for a camera, and leaves p in use so that callers can go on
// setting its other uniforms.
void SceneRenderer::bindFrameUniforms(GLuint p, const Camera& camera, const FrameLights& lights,
                                      const RenderSettings& s) {
  glUseProgram(p);
  setUniform(loc(p, "uViewProj"), camera.viewProjectionMatrix());
  setUniform(loc(p, "uShadowVP"), shadowVP_);
  setUniform(loc(p, "uSunDir"), lights.sunTowards);
  setUniform(loc(p, "uSunColor"), lights.sunColor);
  const Vec3 amb = rgb(s.ambientColor);
  // Ambient light comes a little stronger from above and weaker from below, both derived from the
  // one ambient colour.
  setUniform(loc(p, "uAmbientSky"), amb * 1.15f);
  setUniform(loc(p, "uAmbientGround"), amb * 0.6f);
  setUniform(loc(p, "uCamPos"), camera.transform().position());
  float mode = 0;
  if (s.fog)
    mode = s.fogMode == FogMode::Linear ? 1.f : (s.fogMode == FogMode::Exponential ? 2.f : 3.f);
  // The fourth component selects the formula: 0 no fog, 1 linear, 2 exponential, 3 the remaining
  // mode.
  setUniform(loc(p, "uFog"), Vec4(s.fogStart, s.fogEnd, s.fogDensity, mode));
  setUniform(loc(p, "uFogColor"), rgb(s.fogColor));
  setUniform(loc(p, "uPointCount"), lights.points);
  if (lights.points > 0) {
    // Reads the arrays as one run of floats, the w of each position being the range.
    glUniform4fv(loc(p, "uPointPos"), lights.points, &lights.pointPos[0].x);
    glUniform3fv(loc(p, "uPointColor"), lights.points, &lights.pointColor[0].x);
  }
}

// One flag per water tile, 1 where terrain hides all of it, so that drawWaterTiles can skip it.
// Testing the samples is slow, so the answer is kept until the water's place, size or amplitude or
// the list of terrains changes.
const std::vector<char>& SceneRenderer::dryTiles(const WaterSurface& w) {
  DryTiles& d = dryTiles_[&w];
  const Vec3 pos = w.transform().position();
  const Quat rot = w.transform().rotation();
  std::vector<const void*> fields;
  for (const TerrainRef& t : terrainRefs_) fields.push_back(t.terrain);
  // An empty list marks an entry just created by the lookup above, which has nothing to compare
  // yet.
  if (!d.tiles.empty() && d.position == pos && d.rotation == rot && d.size == w.size &&
      d.amplitude == w.waveAmplitude && d.terrains == fields) {
    d.lastFrame = frame_;
    return d.tiles;
  }
  d = DryTiles{pos, rot, w.size, w.waveAmplitude, fields, {}, frame_};
  d.tiles.assign(kWaterTiles * kWaterTiles, 0);
  const Mat4 model = placement(w.transform());
  // The crest of the waves in world height plus 0.3 m to spare: water at 10 with an amplitude of
  // 0.5 needs ground above 10.8.
  const float top = pos.y + w.waveAmplitude + 0.3f;
  for (int t = 0; t < kWaterTiles * kWaterTiles; ++t) {
    const Vec4 r = waterTile(w.size, t);
    const float x0 = r.x, z0 = r.y, x1 = r.z, z1 = r.w;
    for (const TerrainRef& tr : terrainRefs_) {
      // The tile's corners in the terrain's grid; a tile is dry when every sample around it
      // stands above the highest wave, so the terrain hides all of it.
      const HeightField& f = *tr.terrain->field;
      // Tiles go from water space to world to terrain space; the surface may be turned, so all
      // four corners are taken and their bounding rectangle is tested.
      const Mat4 toLocal = glm::inverse(tr.model);
      Vec2 lo(1e9f), hi(-1e9f);
      for (Vec3 c : {Vec3(x0, 0, z0), Vec3(x1, 0, z0), Vec3(x0, 0, z1), Vec3(x1, 0, z1)}) {
        const Vec3 l = Vec3(toLocal * (model * Vec4(c, 1)));
        lo = glm::min(lo, Vec2(l.x, l.z));
        hi = glm::max(hi, Vec2(l.x, l.z));
      }
      const float cs = f.cellSize();
      // A tile that sticks out over the edge of the field may be seen there, so this terrain
      // cannot hide it; another one still may.
      if (lo.x < 0 || lo.y < 0 || hi.x > f.sizeX() || hi.y > f.sizeZ()) continue;
      const auto cell = [](float v) { return math::saturatingCast<int>(v); };
      // Rounded outwards and widened by one more sample, within the field. With cells of 2 m a
      // tile from 7 to 9.5 tests samples 2 to 6.
      const int ix0 = std::max(0, cell(std::floor(lo.x / cs)) - 1);
      const int iz0 = std::max(0, cell(std::floor(lo.y / cs)) - 1);
      const int ix1 = std::min(f.samplesX() - 1, cell(std::ceil(hi.x / cs)) + 1);
      const int iz1 = std::min(f.samplesZ() - 1, cell(std::ceil(hi.y / cs)) + 1);
      const float baseY = tr.model[3].y;
      bool covered = true;
      for (int iz = iz0; iz <= iz1 && covered; ++iz)
        for (int ix = ix0; ix <= ix1 && covered; ++ix)
          if (f.sample(ix, iz) + baseY <= top) covered = false;
      // One terrain that hides the tile is enough; the others need not be tested.
      if (covered) {
        d.tiles[t] = 1;
        break;
      }
    }
  }
  return d.tiles;
}

// [SECTION] Camera passes

void SceneRenderer::renderCamera(World& world, const Camera& camera) {
  // The order of the passes matters. Opaque models and terrain lay down depth, the sky fills what
  // is left, and water, blended models and particles come last, because they mix with the colour
  // already there.
  RenderWorld& rworld = world.system<RenderWorld>();
  const RenderSettings& settings = rworld.settings();
  const FrameLights lights = frameLights(rworld);
  if (!beginCamera(camera)) return;
  // False when this frame has no map or the sun throws no shadows; then nothing is marked as
  // receiving.
  const bool shadowed = shadowsValid_ && lights.shadowMode > 0;
  collectModels(rworld, camera, shadowed);

  // The map goes to unit 1, where init pointed the sampler. Unit 0 is made active again because
  // the later glBindTexture calls mean that one.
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
    // Filters belong to the texture, so setting them through unit 0 also changes what unit 1
    // samples.
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  bindLitPrograms(camera, lights, settings);
  drawOpaque();
  if (flushWithinFrame_) glFlush();
  drawTerrain(camera, shadowed);
  if (flushWithinFrame_) glFlush();

  // Sky behind everything drawn so far: only uncovered pixels run its shader.
  if (camera.clearFlags == CameraClear::Skybox) {
    // The camera's own sky goes before the one of the scene's settings; with neither, drawSky gets
    // null and draws the default gradient.
    const Material* sky = camera.skyMaterial.get();
    if (!sky) sky = settings.skyMaterial.get();
    drawSky(camera, sky, settings, lights.sunTowards, lights.sunColor);
  }
  drawWater(rworld, camera, lights);
  drawBlended();
  drawParticles(world, camera, settings);
  glBindVertexArray(0);
}

// Takes the sun and the first kMaxPointLights active point lights in the order of the world's
// list; further ones are ignored. An inactive sun leaves the black default.
SceneRenderer::FrameLights SceneRenderer::frameLights(const RenderWorld& rworld) {
  FrameLights lights;
  if (const Light* sun = rworld.sun(); sun && sun->isActiveAndEnabled()) {
    lights.sunTowards = -glm::normalize(sun->direction());
    lights.sunColor = rgb(sun->color) * sun->intensity;
    lights.shadowMode =
        sun->shadows == LightShadows::None ? 0 : (sun->shadows == LightShadows::Hard ? 1 : 2);
  }
  for (const Light* l : rworld.lights())
    if (l->type == LightType::Point && l->isActiveAndEnabled() && lights.points < kMaxPointLights) {
      // The range is kept above zero, so it can be divided by.
      lights.pointPos[lights.points] = Vec4(l->transform().position(), std::max(l->range, 0.01f));
      lights.pointColor[lights.points] = rgb(l->color) * l->intensity;
      ++lights.points;
    }
  return lights;
}

// Sets viewport and scissor and clears for one camera; false means its rectangle has no pixels and
// nothing was changed. The scissor is needed because glClear ignores the viewport and would wipe
// the other cameras' parts. It stays on until render ends.
bool SceneRenderer::beginCamera(const Camera& camera) {
  const Vec4 px = camera.pixelRect();
  const auto pixels = [](float v) { return math::saturatingCast<GLint>(std::round(v)); };
  const GLint vx = pixels(px.x), vy = pixels(px.y);
  const GLsizei vw = pixels(px.z), vh = pixels(px.w);
  if (vw <= 0 || vh <= 0) return false;
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color bg = camera.backgroundColor;
  switch (camera.clearFlags) {
    case CameraClear::Skybox:
      // The sky pass later paints each pixel that nothing else covers, so clearing colour would be
      // wasted.
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::DepthOnly:
      // Keeps the colour of earlier cameras, so this one draws on top of their picture.
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
  }
  return true;
}

void SceneRenderer::collectModels(RenderWorld& rworld, const Camera& camera, bool shadowed) {
  // Opaque front to back, for early depth rejection; blended back to front.
  visible_.clear();
  rworld.cull(camera, visible_);
  opaque_.clear();
  blended_.clear();
  const Vec3 eye = camera.transform().position();
  const Vec3 fwd = camera.transform().forward();
  for (ModelRenderer* r : visible_) {
    // The full model comes first because its bounds decide the level; the mesh is then exchanged
    // for the coarser one.
    const GpuMesh* m = meshFor(*r);
    if (!m) continue;
    const Mat4 model = r->transform().localToWorld();
    const Material* mat = r->material.get();
    // Depth of the model's origin along the view direction, not its distance from the eye.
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
  // Added up over all cameras of a frame, so a model seen by two of them counts twice.
  stats_.modelsDrawn += static_cast<int>(opaque_.size() + blended_.size());
  stats_.modelsCulled += static_cast<int>(rworld.renderers().size() - visible_.size());
  // drawOpaque sorts again by mesh with a stable sort, so this order survives inside each batch.
  std::sort(opaque_.begin(), opaque_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.sortKey < b.sortKey; });
  std::sort(blended_.begin(), blended_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.sortKey > b.sortKey; });
}

// Switches program only when needed: slot 0 is without shadows, slot 1 with them. It trusts
// current, so code that binds another program must set that to null, or the switch here is
// skipped.
const SceneRenderer::LitProgram& SceneRenderer::LitPrograms::use(bool withShadows) {
  if (current != &programs[withShadows]) {
    current = &programs[withShadows];
    glUseProgram(current->id);
  }
  return *current;
}

// Null stands for the default colour, lit and one-sided, as terrain uses it. Uniforms belong to a
// program, so the program is chosen first and all values are set each time. Culling is set here as
// well, so a two-sided material does not affect the next draw.
void SceneRenderer::LitPrograms::setMaterial(const Material* m, bool receive) {
  const LitProgram& p = use(receive);
  setUniform(p.tint, m ? m->color : Color{});
  setUniform(p.unlit, m && m->unlit ? 1.f : 0.f);
  setUniform(p.receive, receive ? 1.f : 0.f);
  const bool two = m && m->doubleSided;
  setUniform(p.twoSided, two ? 1.f : 0.f);
  if (two)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::bindLitPrograms(const Camera& camera, const FrameLights& lights,
                                    const RenderSettings& settings) {
  // What receives no shadow, or lies wholly beyond their reach, takes the cheaper program.
  for (int i = 0; i < 2; ++i) {
    // The index has to agree with use, where true selects the program with shadows.
    const GLuint p = i ? litProgram_ : litFlatProgram_;
    lit_.programs[i] = {p,
                        loc(p, "uTint"),
                        loc(p, "uUnlit"),
                        loc(p, "uReceive"),
                        loc(p, "uAdditive"),
                        loc(p, "uTwoSided")};
    bindFrameUniforms(p, camera, lights, settings);
    // An offset of one and a half texels in metres, about 0.094 for texels of 0.0625 m, so it
    // follows the map's resolution; zero without a map.
    setUniform(loc(p, "uShadowOffset"), shadowsValid_ ? 1.5f * shadowTexel_ : 0.f);
    setUniform(lit_.programs[i].additive, 0.f);
  }
  // The loop bound programs behind the back of use, so it is made to bind again.
  lit_.current = nullptr;
}

void SceneRenderer::drawOpaque() {
  // One instanced draw per mesh, material and shadow flag, batches nearest first (shadowed
  // ones, which are all near, before the rest: one program switch).
  if (opaque_.empty()) return;
  // Puts equal mesh, material and shadow flag side by side. The order between different meshes is
  // by address and means nothing, which is why the batches are sorted by depth afterwards.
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
    // Meshes A, B, A at depths 5, 8 and 12 become, if A sorts first, a batch of A with first 0,
    // count 2, nearest 5 and one of B with first 2, count 1, nearest 8.
    Batch& b = batches_.back();
    ++b.count;
    b.nearest = std::min(b.nearest, d.sortKey);
    instances_.push_back(d.model);
  }
  // Only the batches move; the matrices stay where they are, so each batch's first still points at
  // its own.
  std::sort(batches_.begin(), batches_.end(), [](const Batch& x, const Batch& y) {
    if (x.receive != y.receive) return x.receive;
    return x.nearest < y.nearest;
  });
  uploadInstances();
  for (const Batch& b : batches_) {
    lit_.setMaterial(b.material, b.receive);
    drawInstances(*b.mesh, b.first, b.count);
  }
}

void SceneRenderer::drawTerrain(const Camera& camera, bool shadowed) {
  // Chunk by chunk, near ones first.
  const Frustum frustum = camera.frustum();
  const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
  const Vec3 eye = camera.transform().position();
  // Starts at a value that is neither 0 nor 1, so the first draw sets the material.
  int terrainShadows = -1;  // the program the terrain's material was last set for
  auto useShadows = [&](bool on) {
    if (static_cast<int>(on) == terrainShadows) return;
    lit_.setMaterial(nullptr, on);
    terrainShadows = on;
  };
  auto drawRange = [&](GLsizei first, GLsizei count) {
    // GL takes the offset in bytes, two for each 16-bit index.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(static_cast<intptr_t>(first) * 2));
    ++stats_.drawCalls;
    stats_.triangles += count / 3;
  };
  for (const TerrainRef& t : terrainRefs_) {
    if (t.layer >= 0 && t.layer < 32 && !(mask >> t.layer & 1u)) continue;
    setConstantModel(t.model);
    // Level of detail of every chunk (visible or not: neighbours decide the skirts).
    const TerrainMesh& terrain = t.terrain->mesh;
    const auto& chunks = terrain.chunks;
    chunkLod_.assign(chunks.size(), 0);
    chunkOrder_.clear();
    for (size_t i = 0; i < chunks.size(); ++i) {
      const TerrainChunk& c = chunks[i];
      if (!c.lods[0].mesh.arrays.vao) continue;
      const Aabb box = c.lods[0].mesh.bounds.transformed(t.model);
      // To the nearest point of the chunk's box, so it is 0 when the eye is inside.
      const float dist = glm::length(glm::clamp(eye, box.min, box.max) - eye);
      // At 90 m the loop passes 55 and stops before 130, giving level 1.
      int lod = 0;
      while (lod < kTerrainLods - 1 && dist > kTerrainLodDistance[lod]) ++lod;
      chunkLod_[i] = lod;
      if (frustum.intersects(box))
        chunkOrder_.push_back({dist, static_cast<int>(i), shadowed && mayReceiveShadow(box)});
    }
    // Near chunks first: what they cover never runs the fragment shader again.
    std::sort(chunkOrder_.begin(), chunkOrder_.end(),
              [](const ChunkDraw& a, const ChunkDraw& b) { return a.distance < b.distance; });
    const int cxN = terrain.chunksX, czN = terrain.chunksZ;
    int drawn = 0;
    for (const ChunkDraw& c : chunkOrder_) {
      const int i = c.chunk;
      if (flushWithinFrame_ && ++drawn % kChunksPerFlush == 0) glFlush();
      const int lod = chunkLod_[i];
      const TerrainLod& tl = chunks[i].lods[lod];
      const GpuMesh& m = tl.mesh;
      glBindVertexArray(m.arrays.vao);
      if (!c.shadows) {
        // m.indices counts the cells alone; the skirts lie behind them in the index buffer and are
        // drawn separately below.
        useShadows(false);
        drawRange(0, m.indices);
      } else {
        // Runs of neighbouring blocks that agree on the shadow lookup, one draw each.
        constexpr int kBlocks = kTerrainBlocks * kTerrainBlocks;
        // Blocks lie one after another in the index buffer, so a run is a single range. Lookups of
        // no, no, yes, yes, no make three draws. The loop goes one past the last block to draw the
        // final run, and empty blocks are passed over without ending a run.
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
      // In the order of the mesh's edges: -x, +x, -z, +z, with -1 at the rim of the terrain. With
      // 4 chunks a row and 3 rows, chunk 6 has neighbours 5, 7, 2 and 10.
      const int neighbour[4] = {x > 0 ? i - 1 : -1, x + 1 < cxN ? i + 1 : -1, z > 0 ? i - cxN : -1,
                                z + 1 < czN ? i + cxN : -1};
      // Skirts fill cracks a pixel wide: whichever program is current will do.
      for (int e = 0; e < 4; ++e)
        if (neighbour[e] >= 0 && chunkLod_[neighbour[e]] != lod && m.edges[e][1] > 0)
          drawRange(m.edges[e][0], m.edges[e][1]);
    }
  }
}

// For each surface this sets up the uniforms of up to three programs and lets drawWaterTiles
// choose among them by distance. It must follow the opaque passes and the sky, since blended water
// shows them through.
void SceneRenderer::drawWater(RenderWorld& rworld, const Camera& camera,
                              const FrameLights& lights) {
  const RenderSettings& settings = rworld.settings();
  const Frustum frustum = camera.frustum();
  const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
  SkyDesc skyColors;
  if (const Material* sky = settings.skyMaterial.get(); sky && sky->isSky && !sky->sky.hasFaces())
    skyColors = sky->sky;
  for (const WaterSurface* w : rworld.waters()) {
    const int layer = w->object().layer;
    if (layer >= 0 && layer < 32 && !(mask >> layer & 1u)) continue;
    const Mat4 model = placement(w->transform());
    Aabb box;
    // The box is as high as the waves, so a surface is not culled while a crest is still in view.
    box.encapsulate(Vec3(-0.5f * w->size.x, -w->waveAmplitude, -0.5f * w->size.y));
    box.encapsulate(Vec3(0.5f * w->size.x, w->waveAmplitude, 0.5f * w->size.y));
    if (!frustum.intersects(box.transformed(model))) continue;
    const Material* mat = w->material.get();
    Color color = mat ? mat->color : Color{0.10f, 0.33f, 0.50f, 0.85f};
    const bool blend = !mat || mat->transparent || mat->additive;
    const GlTexture* tex = nullptr;
    if (mat && !mat->texture.empty()) {
      // A texture that could not be had has id 0 and the water is drawn untextured.
      tex = &textures_.get(contentRoot_, mat->texture);
      if (!tex->id) tex = nullptr;
    }
    const float k = w->waveLength > 0 ? 2 * 3.14159265f / w->waveLength : 0.f;
    // Wrapped before the cast: in a long run the product would outgrow a float's precision and the
    // waves would move in jerks.
    const float travel = static_cast<float>(std::fmod(w->waveSpeed * time_, 1e5));
    // Vertex displacement fades where the grid is too coarse for the wave.
    const float cell = std::max(w->size.x, w->size.y) / kWaterGridCells;
    const float vertexAmp =
        w->waveLength > 0 ? w->waveAmplitude * std::clamp(w->waveLength / 4 / cell, 0.f, 1.f) : 0.f;
    const bool textured = tex != nullptr;
    const GLuint programs[3] = {waterProgram(textured, WaterTiles::Grid),
                                waterProgram(textured, WaterTiles::Quad),
                                waterProgram(textured, WaterTiles::Flat)};
    if (!programs[0]) continue;
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // A program that failed gets an infinite distance, so its tiles fall to the finer kind and its
    // 0 is not bound.
    const float flatFrom = programs[2] ? flatWaterDistance(*w, camera) : kNever;
    // Where the waves no longer move the vertices the grid only costs partly covered blocks.
    const float quadFrom =
        programs[1] ? std::min(stillWaterDistance(vertexAmp, camera), flatFrom) : flatFrom;
    // All programs are prepared before the first tile, because drawWaterTiles changes between them
    // in the middle of a surface and only binds.
    for (const GLuint wp : programs) {
      if (!wp) continue;
      bindFrameUniforms(wp, camera, lights, settings);
      setUniform(loc(wp, "uModel"), model);
      glUniform2f(loc(wp, "uSize"), w->size.x, w->size.y);
      // The distance is capped to a finite number, as shaders need not handle infinity.
      setUniform(loc(wp, "uWave"), Vec4(vertexAmp, k, travel, std::min(quadFrom, 1e30f)));
      setUniform(loc(wp, "uWaveN"),
                 Vec4(w->waveAmplitude, k, travel, static_cast<float>(std::fmod(time_, 1e4))));
      setUniform(loc(wp, "uWaterColor"), color);
      setUniform(loc(wp, "uSkyTop"), rgb(skyColors.top));
      setUniform(loc(wp, "uSkyHorizon"), rgb(settings.fog ? settings.fogColor : skyColors.horizon));
      setUniform(loc(wp, "uUnlit"), mat && mat->unlit ? 1.f : 0.f);
    }
    if (tex) glBindTexture(GL_TEXTURE_2D, tex->id);
    // Water is also seen from below. Culling stays off afterwards; drawBlended sets it anew for
    // each material.
    glDisable(GL_CULL_FACE);
    if (blend) {
      glEnable(GL_BLEND);
      if (mat && mat->additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Blended water does not write depth, so it does not hide the blended models and particles
      // drawn after it.
      glDepthMask(GL_FALSE);
    }
    drawWaterTiles(*w, model, camera, programs, quadFrom, flatFrom);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

float SceneRenderer::flatWaterDistance(const WaterSurface& w, const Camera& camera) {
  // The water shader's waves are gone where a pixel's footprint on the water reaches a fifth of
  // a wavelength. Along the view the footprint grows as d^2 / h (d the distance, h the height
  // over the water), and fwidth's larger component is at least 1/sqrt(2) of it, so past this
  // distance every pixel is flat. A pixel's angle is smallest in the corners of the view.
  const float h = camera.transform().position().y - w.transform().position().y - w.waveAmplitude;
  // An eye at or just above the crests has no useful footprint estimate, and still water has no
  // wavelength to compare with; in both cases the flat program is not used.
  if (w.waveLength <= 0 || h <= 0.5f) return std::numeric_limits<float>::infinity();
  const Vec4 px = camera.pixelRect();
  // The focal length in pixels, from the height of the view and its vertical angle.
  const float f = px.w / (2 * std::tan(glm::radians(std::max(camera.fieldOfView, 1.f)) / 2));
  const float corner = std::atan(0.5f * std::sqrt(px.z * px.z + px.w * px.w) / f);
  const float pixel = std::cos(corner) * std::cos(corner) / f;  // radians
  const float k = 2 * 3.14159265f / w.waveLength;
  const float safety = 1.25f;
  // The footprint formula solved for d, where k * 0.159 is about 1 / wavelength; the factor 1.25
  // under the root adds some 12 percent of distance. For waves of 8 m seen from 5 m above the
  // crests at 1920 by 1080 and 60 degrees this gives about 178 m.
  return std::sqrt(safety * 0.2f * std::sqrt(2.f) * h / (pixel * k * 0.159f));
}

float SceneRenderer::stillWaterDistance(float vertexAmplitude, const Camera& camera) {
  // The two waves together lift a vertex by at most the amplitude; a rectilinear view has the
  // most pixels per radian in its corners.
  if (vertexAmplitude <= 0) return 0;
  const Vec4 px = camera.pixelRect();
  const float f = px.w / (2 * std::tan(glm::radians(std::max(camera.fieldOfView, 1.f)) / 2));
  const float corner = std::atan(0.5f * std::sqrt(px.z * px.z + px.w * px.w) / f);
  const float perRadian = f / (std::cos(corner) * std::cos(corner));
  // The distance at which the amplitude shrinks to half a pixel. With the same 1920 by 1080 view
  // at 60 degrees, 0.1 m of displacement is still drawn up to about 447 m.
  return vertexAmplitude * perRadian / 0.5f;
}

void SceneRenderer::drawWaterTiles(const WaterSurface& w, const Mat4& model, const Camera& camera,
                                   const GLuint programs[3], float quadFrom, float flatFrom) {
  // Runs of neighbouring tiles in view and not under dry land that take the same program, one
  // draw each; tiles wholly beyond the vertices' waves take quads, beyond all waves flat ones.
  glBindVertexArray(waterGrid_.arrays.vao);
  const Frustum frustum = camera.frustum();
  const Vec3 eye = camera.transform().position();
  const std::vector<char>& dry = dryTiles(w);
  // Quads are flat in the vertices and take fog per pixel, so they lose nothing the grid shows.
  const GLsizei perTile[3] = {waterGrid_.indices / (kWaterTiles * kWaterTiles), 6, 6};
  // The grid's tiles come first in the index buffer, 384 indices each, and the single quads follow
  // in the same tile order, so both are addressed by tile number.
  const GLsizei firstIndex[3] = {0, waterGrid_.coarseFirst, waterGrid_.coarseFirst};
  int runStart = -1, runKind = -1, bound = -1;
  // Draws the tiles from runStart up to but not including end, and does nothing without an open
  // run. Tile 10 of the grid starts at byte 10 * 384 * 2 = 7680.
  auto flush = [&](int end) {
    if (runStart < 0) return;
    if (bound != runKind) glUseProgram(programs[bound = runKind]);
    const GLsizei per = perTile[runKind];
    glDrawElements(
        GL_TRIANGLES, (end - runStart) * per, GL_UNSIGNED_SHORT,
        reinterpret_cast<void*>(static_cast<intptr_t>(firstIndex[runKind] + runStart * per) * 2));
    ++stats_.drawCalls;
    stats_.triangles += (end - runStart) * per / 3;
    runStart = -1;
  };
  for (int t = 0; t < kWaterTiles * kWaterTiles; ++t) {
    int show = -1;  // the program, or none
    if (!dry[t]) {
      const Vec4 r = waterTile(w.size, t);
      Aabb tile;
      tile.encapsulate(Vec3(r.x, -w.waveAmplitude, r.y));
      tile.encapsulate(Vec3(r.z, w.waveAmplitude, r.w));
      const Aabb box = tile.transformed(model);
      if (frustum.intersects(box)) {
        // The nearest point of the tile counts, so a tile changes to a simpler program only when
        // all of it is far enough away.
        const float d = glm::length(glm::clamp(eye, box.min, box.max) - eye);
        show = d >= flatFrom ? 2 : (d >= quadFrom ? 1 : 0);
      }
    }
    // A run ends at a change of kind and at each hidden tile, since its indices must not be drawn.
    if (show != runKind || show < 0) flush(t);
    if (show >= 0 && runStart < 0) {
      runStart = t;
      runKind = show;
    }
  }
  flush(kWaterTiles * kWaterTiles);
}

void SceneRenderer::drawBlended() {
  // Far to near.
  if (blended_.empty()) return;
  // Forces a fresh glUseProgram, because current still names a lit program from before those
  // passes.
  lit_.current = nullptr;  // the sky and the water had their own programs
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  instances_.clear();
  for (const DrawItem& d : blended_) instances_.push_back(d.model);
  // One upload serves all, but each model is drawn alone: batching by mesh would break the order
  // from far to near.
  uploadInstances();
  for (size_t i = 0; i < blended_.size(); ++i) {
    const DrawItem& d = blended_[i];
    const bool add = d.material && d.material->additive;
    // Additive models add their colour as it is; the others mix by alpha.
    glBlendFunc(add ? GL_ONE : GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    lit_.setMaterial(d.material, d.receiveShadows);
    setUniform(lit_.current->additive, add ? 1.f : 0.f);
    drawInstances(*d.mesh, i, 1);
    // setMaterial does not touch this uniform, so it is put back for the next draw with the same
    // program.
    setUniform(lit_.current->additive, 0.f);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws a cube map when the material has faces that load, and otherwise a gradient dome with the
// sun on it. It runs after the opaque passes with depth writes off, so it shows only where nothing
// nearer was drawn.
void SceneRenderer::drawSky(const Camera& camera, const Material* sky, const RenderSettings& s,
                            Vec3 sunTowards, Vec3 sunColor) {
  GLuint cube = 0;
  if (sky && sky->isSky && sky->sky.hasFaces() && skyCubeProgram()) cube = cubeFor(*sky);
  const Vec3 eye = camera.transform().position();
  // Inside the far plane whatever the clip distances.
  const float radius = std::max(camera.nearClipPlane * 4, camera.farClipPlane * 0.5f);
  const float fogMix = s.fog ? 0.85f : 0.f;
  glDisable(GL_CULL_FACE);
  // Lets fragments at the cleared depth of 1 pass, which GL_LESS would reject.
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
    // Three vertices without attributes make the one triangle of this sky.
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
    glBindVertexArray(skyDome_.arrays.vao);
    glDrawElements(GL_TRIANGLES, skyDome_.indices, GL_UNSIGNED_SHORT, nullptr);
    // The sun itself, when it is in front of the camera and above the horizon.
    const Vec3 fwd = camera.transform().forward();
    // The sun may be a little below the horizon, and must lie within about 84 degrees of the view
    // direction.
    if (glm::length(sunColor) > 0.01f && sunTowards.y > -0.05f &&
        glm::dot(sunTowards, fwd) > 0.1f) {
      glUseProgram(sunProgram_);
      const GLuint q = sunProgram_;
      // The cross product below would vanish with an up vector parallel to the sun's direction.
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
      // Adds the sun's light onto the gradient already drawn.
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

// Builds a quad facing the camera for each visible particle on the CPU and draws them all in one
// call. The layout is nine floats a vertex, 36 bytes, and must match the array set up in init.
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
      // The planes face inwards; a particle is dropped once its centre lies more than half its
      // size outside one of them.
      for (const Vec4& pl : frustum.planes())
        if (glm::dot(Vec3(pl), p.position) + pl.w < -h) inside = false;
      if (!inside) continue;
      const Vec3 rx = right * h, uy = up * h;
      const Vec3 c[4] = {p.position - rx - uy, p.position - rx + uy, p.position + rx + uy,
                         p.position + rx - uy};
      const float uv[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      // Two triangles share the corners 0 and 2, so six vertices go out for each particle.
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
  glBindVertexArray(particles_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, particles_.vbo);
  const size_t bytes = particleScratch_.size() * sizeof(float);
  // Both branches hand out fresh storage; they differ in whether the capacity grows first.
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
  // Adding gives the same sum in whatever order particles are drawn, so they need no sorting by
  // depth.
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleScratch_.size() / 9));
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace rw::desktop

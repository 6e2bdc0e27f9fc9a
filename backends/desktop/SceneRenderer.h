#pragma once
// Draws what the engine's render model describes (RenderWorld: cameras, lights, model
// renderers, water; terrain colliders' height fields; particle emitters) with OpenGL 3.3 core /
// GLES 3.0. Holds GPU copies of meshes keyed by the engine's assets; keeps no game state.
// Main thread, with the GL context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/desktop/GlUtil.h"
#include "backends/desktop/MeshBuilding.h"
#include "backends/desktop/Shaders.h"
#include "engine/render/Geometry.h"
#include "engine/render/Model.h"

namespace rw {
class World;
class Camera;
class HeightField;
class ModelRenderer;
class Light;
class WaterSurface;
class RenderWorld;
struct Material;
struct TerrainPalette;
struct RenderSettings;
}  // namespace rw

namespace rw::desktop {

class SceneRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int modelsDrawn = 0, modelsCulled = 0;
    int particles = 0;
  };

  // Levels of detail and shadow blocks of the GPU copies (MeshBuilding.h says what they are).
  static constexpr int kTerrainLods = rw::desktop::kTerrainLods;
  static constexpr int kModelLods = rw::desktop::kModelLods;
  static constexpr int kTerrainBlocks = rw::desktop::kTerrainBlocks;

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders; false (logged) when the driver refuses them.
  bool init();
  // Every camera of the world, in depth order, into the bound framebuffer of this pixel size.
  void render(World& world, int width, int height);
  const Stats& stats() const { return stats_; }
  // Draws the sun's shadow map from the current state for the next render(). Call it once the
  // frame is handed to the display: a map drawn and sampled within one frame would make a
  // software rasteriser finish the frame before it could start the next one. Leaves
  // framebuffer 0 bound.
  void renderShadows(World& world);

  // Shadow map edge in texels (power of two); 0 turns shadows off whatever the sun says.
  void setShadowMapSize(int texels);
  // Filters soft shadows like hard ones (one texel per lookup): a software rasteriser spends a
  // quarter of the frame on the 2x2 compare filter otherwise.
  void setHardShadowsOnly(bool on);
  // Hands what is recorded so far to the driver a few times within each frame (glFlush). A
  // software rasteriser starts on draws only once they are flushed, and waits for the previous
  // frame before the first draw of the next, so otherwise it idles while a frame is recorded.
  void setFlushWithinFrame(bool on);
  bool flushWithinFrame() const { return flushWithinFrame_; }

 private:
  struct InlineMesh {
    std::string model;
    std::vector<ModelPart> parts;
    ModelLods lods;
    uint64_t lastFrame = 0;
  };
  struct GpuTerrain {
    std::shared_ptr<const HeightField> field;
    float waterLevel = 0;
    const TerrainPalette* palette = nullptr;
    TerrainMesh mesh;
    uint64_t lastFrame = 0;
  };
  struct FrameLights;
  // Water tiles the terrain hides completely, by surface; recomputed when either moves.
  struct DryTiles {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec2 size{0};
    float amplitude = 0;
    std::vector<const void*> terrains;
    std::vector<char> tiles;
    uint64_t lastFrame = 0;
  };
  struct DrawItem {
    const GpuMesh* mesh;
    Mat4 model;
    const Material* material;
    bool receiveShadows;
    float sortKey;
  };
  struct Batch {
    const GpuMesh* mesh;
    const Material* material;
    bool receive;
    size_t first, count;
    float nearest;
  };
  struct TerrainRef {
    const GpuTerrain* terrain;
    Mat4 model;
    int layer;
  };

  // The lit program without the shadow lookup [0] and with it [1], and which is in use.
  struct LitProgram {
    GLuint id;
    GLint tint, unlit, receive, additive, twoSided;
  };
  struct LitPrograms {
    LitProgram programs[2];
    const LitProgram* current = nullptr;
    const LitProgram& use(bool withShadows);
    void setMaterial(const Material* m, bool receive);
  };

  // instances_ into the instance buffer, then draws of ranges of it.
  void uploadInstances();
  void drawInstances(const GpuMesh& m, size_t first, size_t count);
  // The model matrix of draws without an instance buffer (terrain).
  static void setConstantModel(const Mat4& m);
  const GpuMesh* meshFor(const ModelRenderer& r, int lod = 0);
  // The level of detail for a model of this world box seen from the camera; `bias` above 1
  // picks coarser levels sooner.
  static int modelLod(const Camera& camera, const Aabb& box, float bias);
  const GpuTerrain* terrainFor(const std::shared_ptr<const HeightField>& field, float waterLevel,
                               const TerrainPalette& palette);
  // Drops GPU copies no frame has asked for in a while.
  void releaseUnused();
  void ensureShadowMap();
  void gather(World& world);
  const std::vector<char>& dryTiles(const WaterSurface& water);
  void shadowPass(const Camera& camera, Vec3 sunTowards);
  // The light's view-projection over the first metres of the camera's view, snapped to texels.
  void fitShadowView(const Camera& camera, Vec3 sunTowards);
  // Shadow casters in the light's view into opaque_ (and their boxes into casterBoxes_).
  void collectCasters(const Camera& camera);
  void drawCasters();
  // Double-sided (open) meshes draw without culling.
  static bool twoSided(const DrawItem& d);
  // Whether a world box can have a shadow of the current map on it: it lies in the map's volume
  // and some caster's box, swept along the light through the box's heights, meets it.
  bool mayReceiveShadow(const Aabb& box) const;
  void bindFrameUniforms(GLuint program, const Camera& camera, const FrameLights& lights,
                         const RenderSettings& settings);

  // One camera's passes, in the order renderCamera() runs them.
  void renderCamera(World& world, const Camera& camera);
  static FrameLights frameLights(const RenderWorld& rworld);
  // Viewport, scissor and the camera's clear; false when the camera covers no pixel.
  static bool beginCamera(const Camera& camera);
  // Visible models into opaque_ (front to back) and blended_ (back to front).
  void collectModels(RenderWorld& rworld, const Camera& camera, bool shadowed);
  void bindLitPrograms(const Camera& camera, const FrameLights& lights,
                       const RenderSettings& settings);
  void drawOpaque();
  void drawTerrain(const Camera& camera, bool shadowed);
  void drawSky(const Camera& camera, const Material* sky, const RenderSettings& settings,
               Vec3 sunTowards, Vec3 sunColor);
  GLuint cubeFor(const Material& sky);
  void drawWater(RenderWorld& rworld, const Camera& camera, const FrameLights& lights);
  // Tiles wholly `quadFrom` metres or more away take programs[1], `flatFrom` or more
  // programs[2].
  void drawWaterTiles(const WaterSurface& water, const Mat4& model, const Camera& camera,
                      const GLuint programs[3], float quadFrom, float flatFrom);
  // How far from the camera the water shows no waves any more (infinity: nowhere).
  static float flatWaterDistance(const WaterSurface& water, const Camera& camera);
  // How far from the camera the vertices' waves move the surface less than half a pixel.
  static float stillWaterDistance(float vertexAmplitude, const Camera& camera);
  GLuint waterProgram(bool textured, WaterTiles tiles);  // 0 when the driver refused it
  GLuint skyCubeProgram();
  void drawBlended();
  void drawParticles(World& world, const Camera& camera, const RenderSettings& settings);

  GLuint litProgram_ = 0, litFlatProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0,
         skyCubeProgram_ = 0, sunProgram_ = 0, particleProgram_ = 0;
  GLuint waterPrograms_[6] = {};  // untextured grid, quads, flat; the same textured
  bool waterTried_[6] = {};
  bool skyCubeTried_ = false;
  GLuint emptyVao_ = 0;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  std::vector<Mat4> instances_;
  std::vector<Batch> batches_;
  VertexArray particles_;
  size_t particleCapacity_ = 0;

  int shadowSize_ = 2048;
  int shadowAllocated_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  Mat4 shadowVP_{1};
  float shadowTexel_ = 0.1f;  // metres per shadow map texel
  bool shadowsValid_ = false;
  bool hardShadowsOnly_ = false;
  bool flushWithinFrame_ = false;
  bool shadowReady_ = false;  // the map holds the current sun's shadows
  // What the map was drawn with.
  struct ShadowCaster {
    GLuint vao;
    GLsizei indices;
    bool twoSided;
    Mat4 model;
    bool operator==(const ShadowCaster&) const = default;
  };
  std::vector<ShadowCaster> shadowCasters_, shadowCastersNow_;
  Mat4 shadowDrawnVP_{1};
  bool shadowMapDrawn_ = false;  // the map holds shadowCasters_ seen through shadowDrawnVP_
  std::vector<Aabb> casterBoxes_;
  Vec3 shadowLightDir_{0, -1, 0};  // the way the light travels, unit
  Frustum shadowVolume_;

  std::unordered_map<std::string, ModelLods> modelMeshes_;
  std::unordered_map<const ModelRenderer*, InlineMesh> inlineMeshes_;
  std::unordered_map<const HeightField*, GpuTerrain> terrains_;
  std::unordered_map<std::string, GLuint> cubes_;
  std::unordered_map<const WaterSurface*, DryTiles> dryTiles_;
  IndexedGrid waterGrid_, skyDome_;
  TextureCache textures_;
  std::filesystem::path contentRoot_;

  // Per frame.
  uint64_t frame_ = 0;
  std::vector<ModelRenderer*> visible_;
  std::vector<DrawItem> opaque_, blended_;
  std::vector<TerrainRef> terrainRefs_;
  struct ChunkDraw {
    float distance;
    int chunk;
    bool shadows;  // may receive a shadow: drawn with the shadow lookup
  };
  std::vector<ChunkDraw> chunkOrder_;
  std::vector<int> chunkLod_;
  std::vector<float> particleScratch_;
  LitPrograms lit_;
  Stats stats_;
  double time_ = 0;
  bool glErrorLogged_ = false;
  GLuint target_ = 0;  // the framebuffer render() was called with
};

}  // namespace rw::desktop

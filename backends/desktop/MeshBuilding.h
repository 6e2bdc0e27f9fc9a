#pragma once
// GPU copies of what the scene renderer draws: model meshes at their levels of detail, terrain
// chunks with their skirts, the water grid and the sky dome. Built once, drawn many times; the
// renderer keeps them keyed by the engine's assets. Main thread, with the GL context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/desktop/GlUtil.h"
#include "engine/render/Geometry.h"
#include "engine/render/Model.h"

namespace rw {
class HeightField;
class ModelRenderer;
struct TerrainPalette;
}  // namespace rw

namespace rw::desktop {

// Terrain levels of detail: each halves the cells per side of the one before.
constexpr int kTerrainLods = 3;
// Model levels of detail: the model, then fewer sides on round parts and no small parts.
constexpr int kModelLods = 3;
// Square blocks per terrain chunk side, drawn as index ranges of their own: only blocks a shadow
// can reach pay for the shadow lookup.
constexpr int kTerrainBlocks = 4;
// Cells per side of the unit water grid, and tiles per side it is indexed by (tiles under dry
// land are left out).
constexpr int kWaterGridCells = 64;
constexpr int kWaterTiles = 8;

// A colour's channels as a vector, for lighting and shading maths.
inline Vec3 rgb(const Color& c) { return Vec3(c.r, c.g, c.b); }

// The vertex of models and terrain: position, face normal, colour. Attributes 0..2.
struct SceneVertex {
  float p[3];
  float n[3];
  uint8_t c[4];
};

struct GpuMesh {
  VertexArray arrays;
  GLsizei vertices = 0;
  GLsizei indices = 0;       // indexed when above 0
  bool wideIndices = false;  // 32-bit indices (else 16-bit)
  GLsizei edges[4][2] = {};  // terrain: skirt index ranges (first, count) at -x, +x, -z, +z
  bool instanced = false;    // attributes 3..6 read the instance buffer
  Aabb bounds;
};
void release(GpuMesh& m);

// An engine mesh (a triangle list with face normals), indexed: every triangle's last vertex
// carries its face's normal and colour. Instanced: attributes 3..6 are the model matrix.
GpuMesh uploadModelMesh(const Mesh& mesh);

// GPU copies of one model at each level of detail, made when first asked for. A level that
// would not differ from the one before it is that one (alias).
struct ModelLods {
  GpuMesh mesh[kModelLods];
  int alias[kModelLods] = {0, 1, 2};
  bool made[kModelLods] = {};
};
void release(ModelLods& lods);
// The renderer's model at this level of detail (clamped), made on first use; null when empty.
const GpuMesh* modelLodMesh(ModelLods& lods, const ModelRenderer& r, int lod);

struct TerrainLod {
  GpuMesh mesh;
  // Index ranges (first, count) of the blocks, rows of blocks along +z.
  GLsizei blocks[kTerrainBlocks * kTerrainBlocks][2] = {};
  Aabb blockBounds[kTerrainBlocks * kTerrainBlocks];
};
struct TerrainChunk {
  TerrainLod lods[kTerrainLods];  // every cell, every second, every fourth
};
struct TerrainMesh {
  std::vector<TerrainChunk> chunks;  // rows along +z of chunksX
  int chunksX = 0, chunksZ = 0;
};
// A height field in chunks, coloured in the palette by height and slope around the given water
// level (in the field's own heights).
TerrainMesh buildTerrain(const HeightField& field, float waterLevel, const TerrainPalette& palette);
void release(TerrainMesh& t);

// A fixed indexed grid: the water surface's and the sky's.
struct IndexedGrid {
  VertexArray arrays;
  GLsizei indices = 0;
  GLsizei coarseFirst = 0;  // where the water grid's one quad per tile starts
};
// The unit water grid: (kWaterGridCells + 1)^2 vertices in -0.5..0.5 (attribute 0, xz), indexed
// tile by tile, kWaterTiles per side, rows along +z (`indices` of them); then each tile again as
// one quad of its corners, in the same order (six indices a tile from `coarseFirst`), for tiles
// too far away for the waves, where the grid's small triangles would only cost a software
// rasteriser partly covered blocks.
IndexedGrid buildWaterGrid();
// Unit directions (attribute 0) of a dome around the camera.
IndexedGrid buildSkyDome();

}  // namespace rw::desktop

#include "backends/desktop/MeshBuilding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "engine/math/MathUtil.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/TerrainLook.h"
#include "engine/scene/HeightField.h"

namespace rw::desktop {

namespace {

constexpr int kTerrainChunkCells = 16;
constexpr int kTerrainMaxCells = 256;  // per side; bigger fields are drawn at a coarser step

// Attributes 0..2 of SceneVertex.
constexpr std::initializer_list<VertexAttrib> kSceneVertexAttribs = {
    {0, 3, GL_FLOAT, false, offsetof(SceneVertex, p)},
    {1, 3, GL_FLOAT, false, offsetof(SceneVertex, n)},
    {2, 4, GL_UNSIGNED_BYTE, true, offsetof(SceneVertex, c)}};

uint8_t toByte(float v) {
  return math::saturatingCast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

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
  const int ix = math::saturatingCast<int>(std::floor(fx)),
            iz = math::saturatingCast<int>(std::floor(fz));
  float tx = fx - ix, tz = fz - iz;
  tx = tx * tx * (3 - 2 * tx);
  tz = tz * tz * (3 - 2 * tz);
  const float a = hash(ix, iz), b = hash(ix + 1, iz), c = hash(ix, iz + 1),
              d = hash(ix + 1, iz + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Height and slope colouring in the level's palette: seabed under and shore at the waterline,
// ground in patches of lush and dry with dark specks (or plots of fields), rock on steep faces
// (in bands when the palette layers it), snow on high gentle ground.
Vec3 terrainColor(const TerrainPalette& pal, Vec3 at, float upness, float lo, float hi, float water,
                  float jitter) {
  const float h = at.y;
  const float range = std::max(hi - lo, 1.f);
  const float t = (h - lo) / range;
  const float patch = patchNoise(at.x, at.z, pal.patchSize),
              fine = patchNoise(at.x + 17, at.z - 5, pal.detailSize);
  Vec3 ground = mix3(rgb(pal.lush), rgb(pal.dry), (patch - (1 - pal.dryShare)) * 2.5f);
  ground = mix3(ground, rgb(pal.dark), (pal.darkShare - fine) * 3.f);
  if (pal.fieldSize > 0 && upness > 0.88f) {
    const int fx = static_cast<int>(std::floor(at.x / pal.fieldSize)),
              fz = static_cast<int>(std::floor(at.z / pal.fieldSize));
    const size_t n = pal.fieldColors.size();
    const Color& plot = pal.fieldColors[std::min(n - 1, static_cast<size_t>(hash(fx, fz) * n))];
    ground = mix3(rgb(plot), ground, 0.2f);
  }
  Vec3 c;
  if (h < water - 0.8f)
    c = rgb(pal.seabed);
  else if (h < water + 1.6f)
    c = mix3(rgb(pal.shore), ground, (h - (water + 0.6f)) / 1.0f);
  else
    c = mix3(ground, ground * 0.85f, t * 1.3f);
  if (h >= water + 1.6f || upness < 0.7f) {
    const float steep = std::clamp((pal.rockUpness - upness) / 0.16f, 0.f, 1.f);
    Vec3 rock = rgb(pal.rock);
    if (pal.strataHeight > 0) {
      const auto band = static_cast<long>(std::floor(h / pal.strataHeight));
      const long n = static_cast<long>(pal.strataColors.size());
      rock = rgb(pal.strataColors[static_cast<size_t>(((band % n) + n) % n)]);
    }
    c = mix3(c, rock * (upness < 0.6f ? 0.85f : 1.f), steep);
  }
  if (range > pal.snowMinRange && t > pal.snowLine && upness > 0.72f)
    c = mix3(c, rgb(pal.snow), (t - pal.snowLine) / 0.06f);
  return c * (0.95f + 0.10f * jitter);
}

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
      q.segments = std::min(n, std::max(floor, math::saturatingCast<int>(std::round(n * sides))));
    }
    out.push_back(q);
  }
  return out;
}

// One chunk of terrain at one level of detail: an indexed grid with two copies of every point.
// Copy 0 is the last (colour-giving) vertex of the first triangle of the cell to its lower left,
// copy 1 of the second triangle of the cell below-left of it, so every triangle keeps its own
// flat colour while the positions are shared. Inner chunk edges get skirts hanging below the
// surface in the surface's own colour, hiding the cracks where a coarser neighbour meets it.
TerrainLod terrainChunk(const HeightField& f, int cx, int cz, int cells, int step, float waterLevel,
                        const TerrainPalette& palette) {
  const int cellsX = f.samplesX() - 1, cellsZ = f.samplesZ() - 1;
  const float cs = f.cellSize();
  auto point = [&](int ix, int iz) {
    ix = std::min(ix, cellsX);
    iz = std::min(iz, cellsZ);
    return Vec3(ix * cs, f.sample(ix, iz), iz * cs);
  };
  const int nx = (std::min(cx + cells, cellsX) - cx + step - 1) / step;
  const int nz = (std::min(cz + cells, cellsZ) - cz + step - 1) / step;
  std::vector<SceneVertex> v(static_cast<size_t>((nx + 1) * (nz + 1) * 2));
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
        v[vi(i, j, c)] = SceneVertex{{p.x, p.y, p.z}, {0, 1, 0}, {255, 255, 255, 255}};
    }
  std::vector<uint16_t> idx;
  idx.reserve(static_cast<size_t>(nx * nz * 6));
  auto shadeInto = [&](SceneVertex& out, Vec3 a, Vec3 b, Vec3 c, int hx, int hz) {
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const Vec3 col = terrainColor(palette, (a + b + c) / 3.f, n.y, f.minHeight(), f.maxHeight(),
                                  waterLevel, hash(hx, hz));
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
  // Four vertices per skirt, up to two edges each way.
  v.reserve(v.size() + static_cast<size_t>(8 * (nx + nz)));
  const float depth = std::max(2.f, (f.maxHeight() - f.minHeight()) * 0.08f);
  // The shade is a copy: it comes from v, which the skirt grows.
  auto skirt = [&](int i0, int j0, int i1, int j1, SceneVertex shade, Vec3 outward) {
    const Vec3 a = point(cx + i0 * step, cz + j0 * step), b = point(cx + i1 * step, cz + j1 * step);
    const Vec3 pts[4] = {a, b, a - Vec3(0, depth, 0), b - Vec3(0, depth, 0)};
    const uint16_t base = static_cast<uint16_t>(v.size());
    for (const Vec3& p : pts) {
      SceneVertex s = shade;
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

  g.arrays = makeVertexArray(v, kSceneVertexAttribs, idx);
  return lod;
}

}  // namespace

void release(GpuMesh& m) {
  release(m.arrays);
  m = GpuMesh{};
}

// Engine meshes are plain triangle lists with face normals. Here they become indexed: every
// triangle's last vertex carries its face's normal and colour (flat varyings read only that one),
// so triangles of one face share vertices and the others are shared by position alone. A box
// needs 14 to 24 vertices instead of 36.
GpuMesh uploadModelMesh(const Mesh& mesh) {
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
  std::vector<SceneVertex> v;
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
      v.push_back(SceneVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {k.c[0], k.c[1], k.c[2], k.c[3]}});
      byFace.emplace(k, at);
      byPosition.emplace(k.p, at);
    }
    idx.push_back(at);
  }
  g.arrays = makeVertexArray(v, kSceneVertexAttribs, idx, 3, 4);
  g.vertices = static_cast<GLsizei>(v.size());
  g.indices = static_cast<GLsizei>(idx.size());
  g.wideIndices = true;
  g.instanced = true;
  return g;
}

const GpuMesh* modelLodMesh(ModelLods& lods, const ModelRenderer& r, int lod) {
  lod = std::clamp(lod, 0, kModelLods - 1);
  if (!lods.made[0]) {
    lods.mesh[0] = uploadModelMesh(r.mesh());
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
    lods.mesh[i] = uploadModelMesh(buildMesh(desc));
  }
  const GpuMesh& m = lods.mesh[lods.alias[lod]];
  return m.arrays.vao ? &m : nullptr;
}

void release(ModelLods& lods) {
  for (int i = 0; i < kModelLods; ++i)
    if (lods.alias[i] == i) release(lods.mesh[i]);
  lods = ModelLods{};
}

TerrainMesh buildTerrain(const HeightField& f, float waterLevel, const TerrainPalette& palette) {
  TerrainMesh t;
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
        c.lods[lod] = terrainChunk(f, cx, cz, chunk, step << lod, waterLevel, palette);
      t.chunks.push_back(c);
    }
  return t;
}

void release(TerrainMesh& t) {
  for (auto& c : t.chunks)
    for (auto& l : c.lods) release(l.mesh);
  t = TerrainMesh{};
}

IndexedGrid buildWaterGrid() {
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
  const size_t fine = idx.size();
  for (int tz = 0; tz < kWaterTiles; ++tz)
    for (int tx = 0; tx < kWaterTiles; ++tx) {
      const uint16_t a = static_cast<uint16_t>(tz * per * (n + 1) + tx * per),
                     b = static_cast<uint16_t>(a + per),
                     c = static_cast<uint16_t>(a + per * (n + 1)),
                     d = static_cast<uint16_t>(c + per);
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  IndexedGrid g;
  g.arrays =
      makeVertexArray(v.data(), v.size() * sizeof(float), 8, {{0, 2}}, idx.data(), idx.size() * 2);
  g.indices = static_cast<GLsizei>(fine);
  g.coarseFirst = static_cast<GLsizei>(fine);
  return g;
}

IndexedGrid buildSkyDome() {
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
  IndexedGrid g;
  g.arrays = makeVertexArray(v.data(), v.size() * 4, 12, {{0, 3}}, idx.data(), idx.size() * 2);
  g.indices = static_cast<GLsizei>(idx.size());
  return g;
}

}  // namespace rw::desktop

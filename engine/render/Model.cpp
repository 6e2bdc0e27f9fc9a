/*
 * Builds triangle meshes from lists of simple shapes and caches the finished models by file. A
 * document is parsed into a ModelDesc; buildMesh then has each part written by its shape's
 * function in unit space, while PartWriter places the corners, fixes the winding and appends them
 * to one shared mesh. The shape writers can therefore list corners without minding their
 * direction. load and find share fetchModel and differ in throwing or logging an error; ModelRef
 * keeps its own result.
 */
#include "engine/render/Model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/MathUtil.h"
#include "engine/render/AssetFile.h"
#include "engine/scene/Content.h"

namespace rw {

namespace {

constexpr int kDefaultSegments = 12;
constexpr int kMaxSegments = 64;

int roundSegments(const ModelPart& p) {
  int n = p.segments <= 0 ? kDefaultSegments : std::min(p.segments, kMaxSegments);
  // Clearing the low bit makes the count even, because writeSphere halves it into rings: 7 becomes
  // 6, and 3 ends up as 4.
  if (p.shape == Shape::Sphere) return std::max(4, n & ~1);
  return std::max(3, n);
}

// Emits triangles of one unit-sized shape (centred, spanning -0.5..0.5) placed by the part.
class PartWriter {
 public:
  // The interior point gets the same placement as the corners, so tri compares both in model
  // space.
  PartWriter(Mesh& mesh, const ModelPart& part, Vec3 unitInterior)
      : mesh_(mesh), part_(part), interior_(place(unitInterior)) {}

  Vec3 place(Vec3 unit) const { return part_.position + part_.rotation * (unit * part_.size); }

  void tri(Vec3 a, Vec3 b, Vec3 c) {
    a = place(a);
    b = place(b);
    c = place(c);
    Vec3 n = glm::cross(b - a, c - a);
    // Every shape is convex, so a face points out when it points away from an interior point.
    if (glm::dot(n, (a + b + c) / 3.f - interior_) < 0) {
      // Swapping two corners reverses the winding, and the normal is negated to match. Testing
      // after placement also covers a negative size, which mirrors the part.
      std::swap(b, c);
      n = -n;
    }
    n = math::normalizeSafe(n);
    // Corners are not shared between triangles: each carries its face's normal, which gives flat
    // shading, and the three arrays stay equal in length.
    for (Vec3 v : {a, b, c}) {
      mesh_.positions.push_back(v);
      mesh_.normals.push_back(n);
      mesh_.colors.push_back(part_.color);
      mesh_.bounds.encapsulate(v);
    }
  }
  // Corners must follow the outline, in either direction, because the quad is split along a to c.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(a, b, c);
    tri(a, c, d);
  }

 private:
  Mesh& mesh_;
  const ModelPart& part_;
  Vec3 interior_;
};

Vec3 ring(int i, int n, float y, float radius = 0.5f) {
  // The modulo makes ring(n) the same point as ring(0), so the last side closes without a rounding
  // gap.
  const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i % n) / n;
  return Vec3(radius * std::cos(a), y, radius * std::sin(a));
}

void writeBox(PartWriter& w) {
  const float h = 0.5f;
  // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so c(5) is (h, -h, h).
  auto c = [&](int i) { return Vec3(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h); };
  w.quad(c(0), c(1), c(3), c(2));  // -Z
  w.quad(c(4), c(5), c(7), c(6));  // +Z
  w.quad(c(0), c(2), c(6), c(4));  // -X
  w.quad(c(1), c(3), c(7), c(5));  // +X
  w.quad(c(0), c(1), c(5), c(4));  // -Y
  w.quad(c(2), c(3), c(7), c(6));  // +Y
}

// The profile in z and y is a right triangle with corners (-h, -h), (-h, h) and (h, -h); their
// mean, -1/6 on both axes, is the interior point appendPart passes.
void writeWedge(PartWriter& w) {
  const float h = 0.5f;
  w.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
  w.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h});  // back
  w.quad({-h, h, -h}, {h, h, -h}, {h, -h, h}, {-h, -h, h});    // slope
  w.tri({-h, -h, -h}, {-h, h, -h}, {-h, -h, h});
  w.tri({h, -h, -h}, {h, h, -h}, {h, -h, h});
}

void writeCylinder(PartWriter& w, int n) {
  for (int i = 0; i < n; ++i)
    w.quad(ring(i, n, -0.5f), ring(i + 1, n, -0.5f), ring(i + 1, n, 0.5f), ring(i, n, 0.5f));
  for (float y : {-0.5f, 0.5f})
    for (int i = 1; i + 1 < n; ++i) w.tri(ring(0, n, y), ring(i, n, y), ring(i + 1, n, y));
}

void writeCone(PartWriter& w, int n) {
  const Vec3 apex(0, 0.5f, 0);
  for (int i = 0; i < n; ++i) w.tri(ring(i, n, -0.5f), ring(i + 1, n, -0.5f), apex);
  for (int i = 1; i + 1 < n; ++i)
    w.tri(ring(0, n, -0.5f), ring(i, n, -0.5f), ring(i + 1, n, -0.5f));
}

void writeSphere(PartWriter& w, int n) {
  const int rings = n / 2;
  auto p = [&](int lat, int lon) {
    const float phi = std::numbers::pi_v<float> * static_cast<float>(lat) / rings;
    return ring(lon, n, 0.5f * std::cos(phi), 0.5f * std::sin(phi));
  };
  const Vec3 top(0, 0.5f, 0), bottom(0, -0.5f, 0);
  for (int i = 0; i < n; ++i) {
    w.tri(top, p(1, i), p(1, i + 1));
    w.tri(bottom, p(rings - 1, i), p(rings - 1, i + 1));
    // Fills the bands between the two pole fans; with n = 4 rings is 2, the fans meet at the
    // equator and this loop does not run.
    for (int j = 1; j + 1 < rings; ++j) w.quad(p(j, i), p(j, i + 1), p(j + 1, i + 1), p(j + 1, i));
  }
}

}  // namespace

// Must agree with the shape writers, since buildMesh reserves by it. With 12 segments a cylinder
// has 24 side and 20 cap triangles, 44 in all; a sphere has 24 at the poles and 96 in four bands,
// 120 in all.
int triangleCount(const ModelPart& part) {
  const int n = roundSegments(part);
  switch (part.shape) {
    case Shape::Box:
      return 12;
    case Shape::Wedge:
      return 8;
    case Shape::Cylinder:
      return 4 * n - 4;
    case Shape::Cone:
      return 2 * n - 2;
    case Shape::Sphere:
      return 2 * n * (n / 2 - 1);
  }
  return 0;
}

void appendPart(Mesh& mesh, const ModelPart& part) {
  const int n = roundSegments(part);
  // The wedge's centroid: its centre lies on the slope, so it cannot tell in from out.
  const Vec3 interior = part.shape == Shape::Wedge ? Vec3(0, -1.f / 6, -1.f / 6) : Vec3(0);
  PartWriter w(mesh, part, interior);
  switch (part.shape) {
    case Shape::Box:
      writeBox(w);
      break;
    case Shape::Wedge:
      writeWedge(w);
      break;
    case Shape::Cylinder:
      writeCylinder(w, n);
      break;
    case Shape::Cone:
      writeCone(w, n);
      break;
    case Shape::Sphere:
      writeSphere(w, n);
      break;
  }
}

Mesh buildMesh(const ModelDesc& desc) {
  Mesh mesh;
  size_t tris = 0;
  for (const ModelPart& p : desc.parts) tris += triangleCount(p);
  mesh.positions.reserve(tris * 3);
  mesh.normals.reserve(tris * 3);
  mesh.colors.reserve(tris * 3);
  for (const ModelPart& p : desc.parts) appendPart(mesh, p);
  return mesh;
}

// [SECTION] Model files

namespace {

assets::AssetCache<ModelAsset>& modelCache() {
  static assets::AssetCache<ModelAsset> c;
  return c;
}

template <class Get>
std::shared_ptr<const ModelAsset> fetchModel(std::string path, Get get) {
  if (path.size() > 5 && path.ends_with(".json")) path.resize(path.size() - 5);
  const auto root = Content::rootOf(World::current());
  const std::string display = Content::displayName(root, "models/" + path + ".json");
  const auto file = root / "models" / (path + ".json");
  return get(file.string(), [&] {
    if (!assets::validAssetPath(path)) throw ContentError(display, 0, "bad model path");
    ModelAsset m;
    m.name = path;
    m.desc = Models::parse(loadContentFile(file, display));
    // Built inside the loader, so the parts are turned into triangles once per cached file.
    m.mesh = buildMesh(m.desc);
    return m;
  });
}

}  // namespace

ModelDesc Models::parse(const ContentDoc& doc) {
  assets::DocContext ctx(doc);
  ModelDesc d;
  readStructFields(FieldCodec<ModelDesc>::info(), &d, doc.root, ctx);
  if (!doc.root.contains("parts")) contentFail(doc, lineOf(doc.root), "model without \"parts\"");
  return d;
}

std::shared_ptr<const ModelAsset> Models::load(const std::string& path) {
  return fetchModel(
      path, [](const std::string& key, auto loader) { return modelCache().load(key, loader); });
}

std::shared_ptr<const ModelAsset> Models::find(const std::string& path) {
  if (path.empty()) return nullptr;
  return fetchModel(
      path, [](const std::string& key, auto loader) { return modelCache().find(key, loader); });
}

void Models::clearCache() { modelCache().clear(); }

const ModelAsset* ModelRef::get() const {
  if (!resolved_) {
    cached_ = Models::find(path_);
    resolved_ = true;
  }
  return cached_.get();
}

void FieldCodec<ModelRef>::read(const Json& v, ModelRef& out, ReadContext& ctx) {
  if (v.is_null()) {
    out = ModelRef();
    return;
  }
  if (!v.is_string()) codecFail(ctx, "a model path", v);
  out = ModelRef(v.get<std::string>());
  if (out.empty()) return;
  try {
    Models::load(out.path());
  } catch (const ContentError& e) {
    ctx.fail("model \"" + out.path() + "\": " + e.what());
  }
}

}  // namespace rw

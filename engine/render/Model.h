#pragma once
// Low-poly models built from primitives: content/models/NAME.json lists parts, each a shape with
// a placement, a size and a colour. buildMesh() turns them into flat-shaded triangles.
//
//   { "parts": [
//       { "shape": "box", "position": [0, 0.5, 0], "size": [2, 1, 4], "color": "#4B5320" },
//       { "shape": "cylinder", "position": [0, 1.2, 1], "rotation": [90, 0, 0],
//         "size": [0.2, 2, 0.2], "color": "#333333", "segments": 8 } ] }
//
// Shapes are centred on `position`, turned by `rotation` (Euler degrees) and span `size` (metres,
// full extents along the part's own axes):
//   box       the box itself                                               12 triangles
//   wedge     box whose top slopes from the back-top edge (-Z) down to the  8 triangles
//             front-bottom edge (+Z): a ramp facing +Z
//   cylinder  axis along Y, elliptic section size.x by size.z, n sides      4n - 4 triangles
//   cone      base at -Y, apex at +Y, n sides                               2n - 2 triangles
//   sphere    ellipsoid, n segments around Y and n / 2 rings               2n (n/2 - 1) triangles
// segments n: 0 means 12; clamped to 3..64 (cylinder, cone) or 4..64 (sphere, rounded down to
// even).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/render/Geometry.h"
#include "engine/scene/ContentJson.h"

namespace rw {

enum class Shape { Box, Cylinder, Cone, Sphere, Wedge };

struct ModelPart {
  RW_STRUCT(ModelPart)
  Shape shape = Shape::Box;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 size{1, 1, 1};
  Color color;
  int segments = 0;

  bool operator==(const ModelPart&) const = default;
  static void describe(TypeBuilder<ModelPart>& t) {
    t.field("shape", &ModelPart::shape, {"box", "cylinder", "cone", "sphere", "wedge"})
        .field("position", &ModelPart::position)
        .field("rotation", &ModelPart::rotation)
        .field("size", &ModelPart::size)
        .field("color", &ModelPart::color)
        .field("segments", &ModelPart::segments);
  }
};

struct ModelDesc {
  RW_STRUCT(ModelDesc)
  std::vector<ModelPart> parts;
  static void describe(TypeBuilder<ModelDesc>& t) { t.field("parts", &ModelDesc::parts); }
};

// Non-indexed triangles: vertices 3i, 3i+1, 3i+2 make triangle i. Every vertex of a triangle
// carries the triangle's face normal (flat shading). Winding is clockwise seen from outside, the
// left-handed convention: cross(b - a, c - a) points out of the solid. In GL, glFrontFace(GL_CW).
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Color> colors;
  Aabb bounds;  // of all positions, in the model's own space

  size_t triangleCount() const { return positions.size() / 3; }
  bool empty() const { return positions.empty(); }
};

// Appends one part's triangles to mesh (bounds included).
void appendPart(Mesh& mesh, const ModelPart& part);
Mesh buildMesh(const ModelDesc& desc);
// Triangles a part makes, as documented above.
int triangleCount(const ModelPart& part);

// A model file and its mesh, built once.
struct ModelAsset {
  std::string name;
  ModelDesc desc;
  Mesh mesh;
};

class Models {
 public:
  // Loads content/models/PATH.json once and keeps it; throws ContentError (file and line).
  static std::shared_ptr<const ModelAsset> load(const std::string& path);
  // The same for game code: logs the error once and returns null.
  static std::shared_ptr<const ModelAsset> find(const std::string& path);
  static ModelDesc parse(const ContentDoc& doc);
  static void clearCache();
};

// A model field by content path; reading a scene loads the model at once (errors stop the load).
class ModelRef {
 public:
  ModelRef() = default;
  ModelRef(std::string path) : path_(std::move(path)) {}
  ModelRef(const char* path) : path_(path) {}

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  // Null when empty or bad (logged once). Resolved once per ref.
  const ModelAsset* get() const;
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ModelRef& o) const { return path_ == o.path_; }

 private:
  std::string path_;
  mutable std::shared_ptr<const ModelAsset> cached_;
  mutable bool resolved_ = false;
};

template <>
struct FieldCodec<ModelRef> {
  static void read(const Json& v, ModelRef& out, ReadContext& ctx);
  static Json write(const ModelRef& v) { return v.empty() ? Json() : Json(v.path()); }
};

}  // namespace rw

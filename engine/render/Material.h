#pragma once
// Materials are data: content/materials/NAME.json, loaded by path ("BlackMaterial") and shared.
//
//   { "color": "#202020", "texture": "Textures/Camo", "unlit": false, "transparent": false,
//     "additive": false, "doubleSided": false }
//
// A sky material adds a "sky" block: a vertical gradient, or six face textures (all six or none):
//   { "sky": { "top": "#3A6EA5", "horizon": "#C8D8E8", "bottom": "#5A5040" } }
//   { "sky": { "front": "Sky/F", "back": "Sky/B", "left": "Sky/L", "right": "Sky/R",
//              "up": "Sky/U", "down": "Sky/D" } }
// The backend multiplies the material colour with each vertex colour; texture paths are kept as
// written, for the backend to resolve.
#include <memory>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/scene/ContentJson.h"

namespace rw {

struct SkyDesc {
  RW_STRUCT(SkyDesc)
  Color top{0.23f, 0.43f, 0.65f, 1};
  Color horizon{0.78f, 0.85f, 0.91f, 1};
  Color bottom{0.35f, 0.31f, 0.25f, 1};
  // Face textures, all set or all empty.
  std::string front, back, left, right, up, down;

  bool hasFaces() const { return !front.empty(); }
  static void describe(TypeBuilder<SkyDesc>& t) {
    t.field("top", &SkyDesc::top)
        .field("horizon", &SkyDesc::horizon)
        .field("bottom", &SkyDesc::bottom)
        .field("front", &SkyDesc::front)
        .field("back", &SkyDesc::back)
        .field("left", &SkyDesc::left)
        .field("right", &SkyDesc::right)
        .field("up", &SkyDesc::up)
        .field("down", &SkyDesc::down);
  }
};

struct Material {
  RW_STRUCT(Material)
  std::string name;  // the content path it was loaded by; empty for a material made in code
  Color color;
  std::string texture;
  bool unlit = false;
  bool transparent = false;  // alpha blended, drawn after opaque geometry
  bool additive = false;     // added to what is behind (glows, muzzle flashes)
  bool doubleSided = false;
  bool isSky = false;  // the file has a "sky" block
  SkyDesc sky;

  static void describe(TypeBuilder<Material>& t) {
    t.field("color", &Material::color)
        .field("texture", &Material::texture)
        .field("unlit", &Material::unlit)
        .field("transparent", &Material::transparent)
        .field("additive", &Material::additive)
        .field("doubleSided", &Material::doubleSided)
        .field("sky", &Material::sky);
  }
};

class Materials {
 public:
  // Loads content/materials/PATH.json once per content folder and keeps it for the run.
  // Throws ContentError naming the file and line on a missing or bad file (again on every call).
  static std::shared_ptr<const Material> load(const std::string& path);
  // The same for game code: logs the error once and returns null.
  static std::shared_ptr<const Material> find(const std::string& path);
  // Parses one material document; throws ContentError.
  static Material parse(const ContentDoc& doc);
  static void clearCache();
};

// A material field by content path. Content gives a path string (or null / "" for none); reading
// a scene loads the material at once, so a bad material stops the scene with its file and line.
class MaterialRef {
 public:
  MaterialRef() = default;
  MaterialRef(std::string path) : path_(std::move(path)) {}
  MaterialRef(const char* path) : path_(path) {}

  const std::string& path() const { return path_; }
  void setPath(std::string path) { *this = MaterialRef(std::move(path)); }
  bool empty() const { return path_.empty(); }
  // Null when empty or when the file is bad (logged once). Resolved once per ref, then cheap.
  const Material* get() const { return shared().get(); }
  std::shared_ptr<const Material> shared() const;
  const Material* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const MaterialRef& o) const { return path_ == o.path_; }

 private:
  std::string path_;
  mutable std::shared_ptr<const Material> cached_;
  mutable bool resolved_ = false;
};

template <>
struct FieldCodec<MaterialRef> {
  static void read(const Json& v, MaterialRef& out, ReadContext& ctx);
  static Json write(const MaterialRef& v) { return v.empty() ? Json() : Json(v.path()); }
};

}  // namespace rw

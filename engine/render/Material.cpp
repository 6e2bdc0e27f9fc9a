/*
 * Loads material documents by content path and hands out shared, read-only results. load and find
 * both go through fetchMaterial, which picks the cache key and supplies the loader; they differ in
 * the cache call they pass, and so in whether an error is thrown or logged. MaterialRef remembers
 * its own result, and its codec loads the material while the field is being read.
 */
#include "engine/render/Material.h"

#include "engine/render/AssetFile.h"
#include "engine/scene/Content.h"

namespace rw {

namespace {

assets::AssetCache<Material>& materialCache() {
  static assets::AssetCache<Material> c;
  return c;
}

std::string stripJson(std::string path) {
  if (path.size() > 5 && path.ends_with(".json")) path.resize(path.size() - 5);
  return path;
}

template <class Get>
std::shared_ptr<const Material> fetchMaterial(const std::string& rawPath, Get get) {
  const std::string path = stripJson(rawPath);
  const auto root = Content::rootOf(World::current());
  const std::string display = Content::displayName(root, "materials/" + path + ".json");
  const auto file = root / "materials" / (path + ".json");
  return get(file.string(), [&] {
    // Checked inside the loader, so a bad path becomes a cached ContentError like a failed read.
    if (!assets::validAssetPath(path)) throw ContentError(display, 0, "bad material path");
    Material m = Materials::parse(loadContentFile(file, display));
    m.name = path;
    return m;
  });
}

}  // namespace

Material Materials::parse(const ContentDoc& doc) {
  assets::DocContext ctx(doc);
  Material m;
  readStructFields(FieldCodec<Material>::info(), &m, doc.root, ctx);
  if (doc.root.contains("sky")) {
    m.isSky = true;
    const SkyDesc& s = m.sky;
    // Each non-empty name counts 1, so the sum runs from 0 to 6; accepting only the two ends lets
    // SkyDesc::hasFaces look at front alone.
    const int faces = !s.front.empty() + !s.back.empty() + !s.left.empty() + !s.right.empty() +
                      !s.up.empty() + !s.down.empty();
    if (faces != 0 && faces != 6)
      contentFail(doc, lineOf(doc.root, "sky"),
                  "\"sky\": give all six face textures (front, back, left, right, up, down) or "
                  "none");
  }
  return m;
}

std::shared_ptr<const Material> Materials::load(const std::string& path) {
  return fetchMaterial(
      path, [](const std::string& key, auto loader) { return materialCache().load(key, loader); });
}

std::shared_ptr<const Material> Materials::find(const std::string& path) {
  if (path.empty()) return nullptr;
  return fetchMaterial(
      path, [](const std::string& key, auto loader) { return materialCache().find(key, loader); });
}

void Materials::clearCache() { materialCache().clear(); }

std::shared_ptr<const Material> MaterialRef::shared() const {
  // The separate flag remembers a null result too, so a bad material is not looked up again;
  // clearCache leaves resolved refs as they are.
  if (!resolved_) {
    cached_ = Materials::find(path_);
    resolved_ = true;
  }
  return cached_;
}

void FieldCodec<MaterialRef>::read(const Json& v, MaterialRef& out, ReadContext& ctx) {
  if (v.is_null()) {
    out = MaterialRef();
    return;
  }
  if (!v.is_string()) codecFail(ctx, "a material path", v);
  out = MaterialRef(v.get<std::string>());
  if (out.empty()) return;
  try {
    // Called for its error; a loaded material stays in the cache for a later shared() call.
    Materials::load(out.path());
  } catch (const ContentError& e) {
    ctx.fail("material \"" + out.path() + "\": " + e.what());
  }
}

}  // namespace rw

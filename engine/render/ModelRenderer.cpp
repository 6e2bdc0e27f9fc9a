/*
 * Merges the model file's mesh and the inline parts on demand, reuses the result while both are
 * unchanged, and enrols the renderer with RenderWorld while enabled.
 */
#include "engine/render/ModelRenderer.h"

#include "engine/render/RenderWorld.h"

namespace rw {

const Mesh& ModelRenderer::mesh() const {
  if (mesh_ && builtModel_ == model.path() && builtParts_ == parts) return *mesh_;
  const ModelAsset* asset = model.get();
  // The pointer aliases the asset, so holding mesh_ keeps the whole ModelAsset alive.
  if (parts.empty() && asset) {
    // Shares the model file's mesh: no copy per unit.
    mesh_ = std::shared_ptr<const Mesh>(Models::find(model.path()), &asset->mesh);
  } else {
    // Start from a copy: appendPart() must not write into the shared asset.
    auto m = std::make_shared<Mesh>(asset ? asset->mesh : Mesh{});
    for (const ModelPart& p : parts) appendPart(*m, p);
    mesh_ = std::move(m);
  }
  builtModel_ = model.path();
  builtParts_ = parts;
  return *mesh_;
}

Aabb ModelRenderer::worldBounds() const {
  return mesh().bounds.transformed(transform().localToWorld());
}

void ModelRenderer::onEnable() { world().system<RenderWorld>().add(this); }
void ModelRenderer::onDisable() { world().system<RenderWorld>().remove(this); }

}  // namespace rw

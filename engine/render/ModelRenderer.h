#pragma once
// Draws a model built from primitives at its object's transform: the parts of the `model` file,
// then the inline `parts`, coloured per part and shaded with `material` (white and lit if empty).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"

namespace rw {

class ModelRenderer : public Component {
  RW_COMPONENT(ModelRenderer)
 public:
  ModelRef model;
  std::vector<ModelPart> parts;
  MaterialRef material;
  bool castShadows = true;
  bool receiveShadows = true;

  // In the model's own space. Rebuilt when `model` or `parts` changed since the last call.
  const Mesh& mesh() const;
  Aabb localBounds() const { return mesh().bounds; }
  // The local bounds carried through the object's full transform (scale included).
  Aabb worldBounds() const;
  // For scripts and game code; a bad path leaves the renderer with the default material (logged).
  void setMaterial(const std::string& path) { material = MaterialRef(path); }

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<ModelRenderer>& t) {
    t.field("model", &ModelRenderer::model)
        .field("parts", &ModelRenderer::parts)
        .field("material", &ModelRenderer::material)
        .field("castShadows", &ModelRenderer::castShadows)
        .field("receiveShadows", &ModelRenderer::receiveShadows)
        .method("setMaterial", &ModelRenderer::setMaterial);
  }

 private:
  mutable std::shared_ptr<const Mesh> mesh_;
  mutable std::string builtModel_;
  mutable std::vector<ModelPart> builtParts_;
};

}  // namespace rw

#include "engine/ui/Overlay.h"

#include "engine/input/Input.h"
#include "engine/ui/Texture.h"

namespace rw {

Overlay::Overlay(World& world) : world_(world), input_(world.system<Input>()) {}

Vec2 Overlay::screenSize() const { return input_.screenSize(); }

void Overlay::beginFrame() {
  const Input& in = input_;
  const float h = static_cast<float>(in.screenHeight());
  auto flip = [&](Vec2 p) { return Vec2(p.x, h - p.y); };
  released_ = false;
  if (pressPointer_ == -1) {
    if (in.mouseReleased(0)) {
      released_ = true;
      releaseAt_ = flip(in.mousePosition());
      pressPointer_ = -2;
    }
  } else if (pressPointer_ >= 0) {
    const Touch* t = in.findTouch(pressPointer_);
    if (!t || t->phase == TouchPhase::Canceled) {
      pressPointer_ = -2;
    } else if (t->phase == TouchPhase::Ended) {
      released_ = true;
      releaseAt_ = flip(t->position);
      pressPointer_ = -2;
    }
  }
  if (pressPointer_ == -2 && in.pointerPressed()) {
    pressPointer_ = -1;
    for (const Touch& t : in.touches())
      if (t.phase == TouchPhase::Began) {
        pressPointer_ = t.fingerId;
        break;
      }
    pressAt_ = flip(in.pointerPressPosition());
  }
}

void Overlay::beforeOverlay() {
  commands_.clear();
  tint_ = Color{};
}

void Overlay::label(Rect r, std::string text, LabelStyle style) {
  OverlayCommand c;
  c.kind = OverlayCommand::Kind::Label;
  c.rect = r;
  c.text = std::move(text);
  c.color = style.color;
  c.style = style;
  c.tint = tint_;
  commands_.push_back(std::move(c));
}

void Overlay::texture(Rect r, const std::string& texturePath) {
  OverlayCommand c;
  c.kind = OverlayCommand::Kind::Texture;
  c.rect = r;
  c.texture = texturePath;
  c.tint = tint_;
  commands_.push_back(std::move(c));
}

void Overlay::box(Rect r, Color color) {
  OverlayCommand c;
  c.kind = OverlayCommand::Kind::Box;
  c.rect = r;
  c.color = color;
  c.tint = tint_;
  commands_.push_back(std::move(c));
}

bool Overlay::button(Rect r, std::string text, LabelStyle style) {
  box(r, Color{0.15f, 0.15f, 0.15f, 0.85f});
  style.alignment = TextAnchor::MiddleCenter;
  label(r, std::move(text), style);
  return released_ && r.contains(pressAt_) && r.contains(releaseAt_);
}

void Overlay::setContentRoot(std::filesystem::path root) {
  root_ = std::move(root);
  sizes_.clear();
}

Vec2 Overlay::textureSize(const std::string& path) {
  if (auto it = sizes_.find(path); it != sizes_.end()) return it->second;
  if (root_.empty()) root_ = contentRootOf(world_);
  Vec2 s = pngSize(textureFile(root_, path));
  sizes_.emplace(path, s);
  return s;
}

}  // namespace rw

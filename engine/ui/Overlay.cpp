/*
 * Records the label, box and texture calls of one overlay pass as commands and works out what is
 * finally drawn from them. beginFrame() follows one pointer, mouse or finger, and keeps where it
 * went down and came up; button() tests both points against its rectangle while it draws itself.
 * beforeOverlay() empties the list and fixes for the whole pass whether calls are hidden. layout()
 * runs on the finished list and edits a copy, so commands() still shows what was recorded.
 */
#include "engine/ui/Overlay.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Content.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UiSystem.h"

namespace rw {

Overlay::Overlay(World& world) : world_(world), input_(world.system<Input>()) {}

Vec2 Overlay::screenSize() const { return input_.screenSize(); }

void Overlay::beginFrame() {
  const Input& in = input_;
  const float h = static_cast<float>(in.screenHeight());
  // Input counts y from the bottom and the overlay from the top: on a screen 720 high, y = 700
  // becomes 20.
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
    // A canceled or vanished touch ends the press without setting released_, so no button fires.
    if (!t || t->phase == TouchPhase::Canceled) {
      pressPointer_ = -2;
    } else if (t->phase == TouchPhase::Ended) {
      released_ = true;
      releaseAt_ = flip(t->position);
      pressPointer_ = -2;
    }
  }
  // A new press is taken only while no pointer is followed, so a second finger cannot take over a
  // press in progress.
  if (pressPointer_ == -2 && in.pointerPressed()) {
    // The mouse is assumed until a touch that began this frame is found.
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
  hidden_ = modalPanelUp(world_);
}

void Overlay::label(Rect r, std::string text, LabelStyle style) {
  if (hidden_) return;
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
  if (hidden_) return;
  OverlayCommand c;
  c.kind = OverlayCommand::Kind::Texture;
  c.rect = r;
  c.texture = texturePath;
  c.tint = tint_;
  commands_.push_back(std::move(c));
}

void Overlay::box(Rect r, Color color) {
  if (hidden_) return;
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
  // The press is followed even while hidden, hence the explicit test of hidden_.
  return !hidden_ && released_ && r.contains(pressAt_) && r.contains(releaseAt_);
}

void Overlay::setContentRoot(std::filesystem::path root) {
  root_ = std::move(root);
  // Cached sizes were read below the old root.
  sizes_.clear();
}

Vec2 Overlay::textureSize(const std::string& path) {
  if (auto it = sizes_.find(path); it != sizes_.end()) return it->second;
  if (root_.empty()) root_ = Content::rootOf(&world_);
  Vec2 s = pngSize(textureFile(root_, path));
  // A failed read is cached as (0, 0) too, so a file that appears later goes unnoticed until
  // setContentRoot() clears the cache.
  sizes_.emplace(path, s);
  return s;
}

}  // namespace rw

namespace rw {

Rect Overlay::labelBox(const OverlayCommand& c) {
  // DejaVu Sans Bold figures are 0.70 em wide; 0.72 leaves a hair of room.
  const float px = static_cast<float>(c.style.fontSize);
  // Three characters at 20 pixels give 3 * 20 * 0.72 + 10 = 53.2 wide and 28 high. size() counts
  // bytes, so multi-byte characters only widen the estimate.
  const float w = static_cast<float>(c.text.size()) * px * 0.72f + px * 0.5f;
  const float h = px * 1.4f;
  const int a = static_cast<int>(c.style.alignment);
  // Relies on TextAnchor counting in rows of three: value 4 gives column 1 and row 1, centred both
  // ways.
  const int col = a % 3, row = a / 3;
  float x = c.rect.x, y = c.rect.y;
  if (col == 1) x = c.rect.x + (c.rect.w - w) * 0.5f;
  if (col == 2) x = c.rect.x + c.rect.w - w;
  if (row == 1) y = c.rect.y + (c.rect.h - h) * 0.5f;
  if (row == 2) y = c.rect.y + c.rect.h - h;
  return Rect{x, y, w, h};
}

std::vector<OverlayCommand> Overlay::layout() const {
  std::vector<OverlayCommand> out = commands_;
  std::vector<size_t> order;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].kind == OverlayCommand::Kind::Label && out[i].style.declutter >= 0)
      order.push_back(i);
  if (order.size() < 2) return out;
  // Stable, so labels with equal declutter values keep their call order and the earlier one holds
  // its place.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return out[a].style.declutter < out[b].style.declutter;
  });
  auto overlaps = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  constexpr int kMaxLift = 2;  // lines a label may climb before it gives way
  std::vector<Rect> placed;
  std::vector<bool> drop(out.size(), false);
  for (size_t i : order) {
    Rect box = labelBox(out[i]);
    int lift = 0;
    for (; lift <= kMaxLift; ++lift) {
      if (std::none_of(placed.begin(), placed.end(),
                       [&](const Rect& p) { return overlaps(p, box); }))
        break;
      // y points down, so subtracting moves up. A box 28 high at y = 100 is tried at 100, 72 and
      // 44, then dropped.
      box.y -= box.h;
    }
    if (lift > kMaxLift) {
      drop[i] = true;
      continue;
    }
    // The box follows rect.y one to one, so this shift puts the label exactly where the free place
    // was found.
    out[i].rect.y -= lift * box.h;
    placed.push_back(box);
  }
  std::vector<OverlayCommand> kept;
  kept.reserve(out.size());
  // Collected in recording order, not declutter order, so what covers what stays unchanged.
  for (size_t i = 0; i < out.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(out[i]));
  return kept;
}

}  // namespace rw

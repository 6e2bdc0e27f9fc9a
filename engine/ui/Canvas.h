#pragma once
// Screen-space widget layout.
//
// A Canvas object is the root of a widget tree and covers the whole screen. Below it, each
// object's UiRect places it inside its parent's rectangle; an object without a UiRect fills its
// parent. Layout units are reference pixels: the canvas scales them to the screen (by default
// "scale with screen size" against 1280x720, matching width and height half each, so a 1920x1080
// screen shows everything 1.5 times larger and a 2560x720 one about 1.41 times).
//
// UiRect, per axis, in the parent's rectangle P:
//   anchor box   = P.min + P.size * [anchorMin, anchorMax]
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   rectangle    = pivot point - size * pivot, of that size
// The object's transform local scale (x, y) then scales the rectangle and everything below it
// about the pivot point (pop-in effects). The transform's position and rotation are ignored.
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiTypes.h"

namespace rw {

class Canvas : public Component {
  RW_COMPONENT(Canvas)
 public:
  // Expand fits the whole reference resolution inside the screen (the smaller of the two
  // ratios): a layout anchored to the edges that does not overlap at the reference aspect does
  // not overlap at any other, from 4:3 to 21:9 and on a portrait phone.
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, Expand };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
  float scaleFactor = 1;            // ConstantPixelSize only
  int sortingOrder = 0;             // higher on top; on a tie the one enabled later is on top

  // Pixels per layout unit on a screen of this size.
  float scaleFor(Vec2 screen) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Canvas>& t) {
    t.field("scaleMode", &Canvas::scaleMode, {"ConstantPixelSize", "ScaleWithScreenSize", "Expand"})
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder);
  }
};

class UiRect : public Component {
  RW_COMPONENT(UiRect)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  // Screen rectangle in pixels, origin bottom-left, for the current screen size. Empty (all
  // zero) when no Canvas is above the object.
  Rect screenRect() const;

  static void describe(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("sizeDelta", &UiRect::sizeDelta)
        .field("anchoredPosition", &UiRect::anchoredPosition);
  }
};

// Layout of one object: its rectangle in layout units and the map from layout units to screen
// pixels (screen = scale * unit + offset, per axis).
struct UiNode {
  Rect local;
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};
  Rect screen() const;
  Vec2 toScreen(Vec2 unit) const { return unit * scale + offset; }
};

// The root node of a canvas on a screen of this size.
UiNode canvasNode(const Canvas& canvas, Vec2 screen);
// A child's node from its parent's; o supplies the UiRect (if any) and the local scale.
UiNode childNode(const UiNode& parent, const Object& o);
// Walks up to the nearest Canvas and down again. False when there is no canvas above.
bool layoutOf(const Object& o, Vec2 screen, UiNode* out, const Canvas** canvas = nullptr);
// The object's screen rectangle (pixels, origin bottom-left); empty without a canvas above.
Rect screenRectOf(const Object& o, Vec2 screen);

}  // namespace rw

/*
 * Checks where canvas children end up in screen pixels, with y counted up from the bottom edge.
 * Each test builds a small world, sets the screen size through Input and compares screenRect()
 * with hand-worked numbers. No frame runs in between, so the rects have to follow a new size at
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace {

using rw::Rect;
using rw::Vec2;

// The tolerance absorbs float rounding, which matters most when the scale is a square root; what
// names the box in a failure message.
void expectRect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.w, want.w, 0.01f) << what;
  EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

rw::UiRect* addRect(rw::Object* o, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 size, Vec2 pos) {
  auto* r = o->addComponent<rw::UiRect>();
  r->anchorMin = aMin;
  r->anchorMax = aMax;
  r->pivot = pivot;
  r->sizeDelta = size;
  r->anchoredPosition = pos;
  return r;
}

// A 200x100 box in the bottom-right corner 10 units in, a stretched panel with 20-unit margins
// and a half-scale box inside the panel; laid out on screens of three shapes.
TEST(UiLayout, AnchoredRectsFollowTheScreen) {
  rw::World w;
  rw::Object* root = w.createObject("Canvas");
  root->addComponent<rw::Canvas>();
  auto* corner =
      addRect(w.createObject("Corner", root), {1, 0}, {1, 0}, {1, 0}, {200, 100}, {-10, 10});
  rw::Object* panelObj = w.createObject("Panel", root);
  // These anchors span the whole parent, so sizeDelta is added to the parent's size: -40 around a
  // centred pivot leaves 20 units on each side.
  auto* panel = addRect(panelObj, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0});
  rw::Object* smallObj = w.createObject("Small", panelObj);
  auto* small = addRect(smallObj, {0, 1}, {0, 1}, {0, 1}, {100, 50}, {0, 0});
  smallObj->transform().setLocalScale(rw::Vec3(0.5f, 0.5f, 1));
  rw::Object* loose = w.createObject("Loose");  // no canvas above
  auto* looseRect = loose->addComponent<rw::UiRect>();

  const float s = std::sqrt(2.f);  // 2560x720: twice as wide, as tall: matched half-way
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{1280, 720, 1}, {1920, 1080, 1.5f}, {2560, 720, s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    w.system<rw::Input>().setScreenSize(c.w, c.h);
    const float k = c.scale;
    // At 1920x1080 k is 1.5, so the gap is 15 pixels and the box 300 wide: x is 1920 - 315 = 1605.
    expectRect(corner->screenRect(), {c.w - 210 * k, 10 * k, 200 * k, 100 * k}, "corner");
    expectRect(panel->screenRect(), {20 * k, 20 * k, c.w - 40 * k, c.h - 40 * k}, "panel");
    // Pinned to the panel's top-left; scaled about that pivot.
    expectRect(small->screenRect(), {20 * k, c.h - 20 * k - 25 * k, 50 * k, 25 * k}, "small");
    expectRect(looseRect->screenRect(), {}, "no canvas");
  }
}

TEST(UiLayout, ConstantPixelSizeIgnoresTheReference) {
  rw::World w;
  rw::Object* root = w.createObject("Canvas");
  auto* canvas = root->addComponent<rw::Canvas>();
  canvas->scaleMode = rw::Canvas::ScaleMode::ConstantPixelSize;
  canvas->scaleFactor = 2;
  auto* r = addRect(w.createObject("Box", root), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5});
  w.system<rw::Input>().setScreenSize(1920, 1080);
  // The factor applies to position and size alike: 5 becomes 10 and 10 becomes 20, whatever the
  // screen size.
  expectRect(r->screenRect(), {10, 10, 20, 20}, "box");
}

}  // namespace

/*
 * Tests the overlay, whose draw calls are issued afresh from onOverlay() in each frame and read
 * back through commands(). OverlayProbe makes a fixed series of calls, and the tests run frames
 * and inspect the recorded commands or the button's result. Overlay rects count y down from the
 * top while touches count it up from the bottom, so the click test converts between the two. The
 * last test reads texture sizes from files it writes itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Overlay.h"

namespace {

constexpr double kDt = 1.0 / 60;

// Draws a label, turns the tint red, then draws a texture and a label.
class OverlayProbe : public rw::Component {
  RW_COMPONENT(OverlayProbe)
 public:
  bool draw = true;
  // Overwritten on each drawing pass with the button's result, so it holds true only for the frame
  // in which the click completes.
  bool clicked = false;
  void onOverlay() override {
    if (!draw) return;
    auto& o = world().system<rw::Overlay>();
    o.label({0, 0, 100, 20}, "before");
    o.setTint({1, 0, 0, 1});
    o.texture({0, 20, 64, 64}, "Hud/Radar");
    rw::LabelStyle big;
    big.fontSize = 20;
    big.bold = true;
    o.label({0, 90, 100, 20}, "after", big);
    // Covers y 600 to 700 from the top. A touch at y 70 from the bottom is 720 - 70 = 650 from the
    // top, so it lands inside.
    clicked = o.button({0, 600, 100, 100}, "Close");
  }
};

TEST(UiOverlay, TintPersistsThroughThePassAndResetsNextFrame) {
  rw::World w;
  auto* hud = w.createObject("Hud")->addComponent<OverlayProbe>();
  auto& overlay = w.system<rw::Overlay>();
  const rw::Color white{}, red{1, 0, 0, 1};
  // The second round matters: the first one ends with a red tint, so a white first label then
  // proves the reset.
  for (int frame = 0; frame < 2; ++frame) {
    w.frame(kDt);
    const auto& cmds = overlay.commands();
    // Four drawing calls give five commands: label, texture and label fill the first three slots,
    // and the button accounts for the other two.
    ASSERT_EQ(cmds.size(), 5u) << "frame " << frame << ": last frame's commands are gone";
    EXPECT_EQ(cmds[0].kind, rw::OverlayCommand::Kind::Label);
    EXPECT_EQ(cmds[0].tint, white) << "frame " << frame;
    EXPECT_EQ(cmds[1].kind, rw::OverlayCommand::Kind::Texture);
    EXPECT_EQ(cmds[1].texture, "Hud/Radar");
    EXPECT_EQ(cmds[1].tint, red);
    EXPECT_EQ(cmds[2].text, "after");
    EXPECT_EQ(cmds[2].style.fontSize, 20);
    EXPECT_EQ(cmds[2].tint, red);
  }
  hud->draw = false;
  w.frame(kDt);
  EXPECT_TRUE(overlay.commands().empty());
}

TEST(UiOverlay, ButtonClicksOnReleaseInsideInTopLeftPixels) {
  rw::World w;
  auto* hud = w.createObject("Hud")->addComponent<OverlayProbe>();
  w.system<rw::Overlay>();  // tracks presses from its first frame on
  auto& in = w.system<rw::Input>();
  // (50, 50) from the top-left is (50, 670) from the bottom-left on a 720-pixel screen.
  in.feedTouch(0, {50, 70}, rw::TouchPhase::Began);
  w.frame(kDt);
  EXPECT_FALSE(hud->clicked);
  in.feedTouch(0, {50, 70}, rw::TouchPhase::Ended);
  w.frame(kDt);
  EXPECT_TRUE(hud->clicked);
  w.frame(kDt);
  EXPECT_FALSE(hud->clicked);
  in.feedTouch(0, {500, 500}, rw::TouchPhase::Began);  // outside, then released inside
  w.frame(kDt);
  in.feedTouch(0, {50, 70}, rw::TouchPhase::Ended);
  w.frame(kDt);
  EXPECT_FALSE(hud->clicked);
}

TEST(UiOverlay, TextureSizeComesFromThePngHeader) {
  const auto root = std::filesystem::temp_directory_path() / "rw_ui_overlay_test";
  // Clears leftovers of a run that stopped before its own cleanup.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "textures" / "Hud");
  {
    // The data ends right after the width and height in the header chunk, so the size has to be
    // found without any pixel data.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                 'I',  'H', 'D', 'R', 0,    0,    1,    0x2c, 0, 0, 0, 32};
    std::ofstream(root / "textures" / "Hud" / "Radar.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png), sizeof png);
    // At 30 characters this is longer than the 24 bytes above, so it has to be turned down for its
    // content, not its length.
    std::ofstream(root / "textures" / "Fake.png") << "not a picture at all, honestly";
  }
  rw::World w;
  auto& overlay = w.system<rw::Overlay>();
  overlay.setContentRoot(root);
  EXPECT_EQ(overlay.textureSize("Hud/Radar"), rw::Vec2(300, 32));
  EXPECT_EQ(overlay.textureSize("Hud/Radar.png"), rw::Vec2(300, 32));
  EXPECT_EQ(overlay.textureSize("Fake"), rw::Vec2(0, 0));
  EXPECT_EQ(overlay.textureSize("Missing"), rw::Vec2(0, 0));
  std::filesystem::remove_all(root);
}

}  // namespace

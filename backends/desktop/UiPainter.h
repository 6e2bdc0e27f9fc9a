#pragma once
// Paints the engine's widget model (UiSystem::buildDrawList), the overlay command list, the
// radar markers and toasts with Dear ImGui draw lists: no ImGui windows, so nothing of ImGui's
// own chrome ever shows. Needs a current ImGui context; init() before the first ImGui frame.
#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/desktop/GlUtil.h"
#include "engine/ui/UiSystem.h"

namespace rw {
class World;
struct TextRun;
}  // namespace rw

namespace rw::desktop {

class UiPainter {
 public:
  // Loads the DejaVu faces into the ImGui font atlas (a built-in font if they are missing).
  void init();
  // Widgets, then overlay commands, radar and toasts, for a screen of this many pixels.
  // `now` is wall-clock seconds (toasts fade on it).
  void draw(World& world, ImDrawList* dl, Vec2 screen, double now);

  // Text at pixel size `px`, in `rect` (pixels, origin top-left), as the widget Text draws it.
  void drawText(ImDrawList* dl, const std::vector<TextRun>& runs, ImVec2 p0, ImVec2 p1, float px,
                float runScale, TextAnchor align, bool wrap, float lineSpacing);
  ImFont* font(bool bold, bool italic, float px) const;

  // The full-screen advert drawn last frame, if any: presses go to it, not the game, and a
  // release inside `close` closes it. Pixels, origin top-left.
  struct AdHit {
    uint64_t id = 0;
    bool fullScreen = false;
    bool closable = false;
    ImVec4 close{0, 0, 0, 0};  // x0, y0, x1, y1
  };
  const AdHit& adHit() const { return adHit_; }
  // A release at pixel (x, y) while the purchase dialog is up: BUY or CANCEL answers it.
  void releaseAt(float x, float y);
  void clearTextures() { textures_.clear(); }

 private:
  void drawImage(ImDrawList* dl, const UiDrawItem& item, float screenH);
  void drawOverlay(World& world, ImDrawList* dl);
  void drawRadar(World& world, ImDrawList* dl, Vec2 screen);
  void drawToasts(ImDrawList* dl, Vec2 screen, double now);
  void drawAds(ImDrawList* dl, Vec2 screen);
  void drawPurchaseDialog(ImDrawList* dl, Vec2 screen);
  // A textured (or white-pixel) quad, clipped to the fill of `image`.
  void drawFilled(ImDrawList* dl, ImVec2 p0, ImVec2 p1, ImU32 col, const Image& image,
                  ImTextureID tex);

  struct Face {
    std::vector<std::pair<float, ImFont*>> sizes;  // ascending
  };
  struct DialogHit {
    uint64_t id = 0;
    ImVec4 buy{0, 0, 0, 0}, cancel{0, 0, 0, 0};
  };
  DialogHit dialogHit_;
  Face faces_[4];  // regular, bold, italic, bold italic
  TextureCache textures_;
  std::filesystem::path root_;
  std::vector<UiDrawItem> items_;
  AdHit adHit_;
};

}  // namespace rw::desktop

#pragma once
// Immediate-mode drawing for behaviours' onOverlay(): each call appends a command to this frame's
// list, which backends draw over the widgets (in call order) and tests inspect. The list and the
// tint are reset in beforeOverlay(), just before the overlay pass, so commands live from one
// overlay pass to the next.
//
// Rectangles are in pixels with the origin at the TOP-LEFT of the screen, y down, as in
// immediate-mode GUIs (unlike widget layout and Input, which use the bottom-left).
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiTypes.h"

namespace rw {

class Input;

struct LabelStyle {
  int fontSize = 14;  // pixels
  Color color;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool wordWrap = false;
  // World labels: a dark backing so the text reads on sky, sea, sand and snow.
  bool backing = false;
  // Labels with declutter >= 0 never overlap one another: lower values (nearer) keep their
  // place, the others stack above them or are dropped (see Overlay::layout()).
  float declutter = -1;
};

struct OverlayCommand {
  enum class Kind { Label, Texture, Box };
  Kind kind = Kind::Label;
  Rect rect;            // pixels, origin top-left
  std::string text;     // Label
  std::string texture;  // Texture: content texture path
  Color color;          // Box: fill colour; Label: style.color
  LabelStyle style;     // Label
  Color tint;           // the tint when recorded; multiplies colour and texture
};

class Overlay : public System {
 public:
  explicit Overlay(World& world);

  void beginFrame() override;
  void beforeOverlay() override;

  // [SECTION] Drawing (pixels, origin top-left)
  void label(Rect r, std::string text, LabelStyle style = {});
  void texture(Rect r, const std::string& texturePath);
  void box(Rect r, Color color);
  // Draws a box with a label; true in the frame the primary pointer is released inside r after
  // going down inside r.
  bool button(Rect r, std::string text, LabelStyle style = {});
  // Multiplies everything drawn after it until changed, for the rest of this overlay pass.
  void setTint(Color c) { tint_ = c; }
  Color tint() const { return tint_; }

  // True while a modal panel is up (modalPanelUp()): world overlays are hidden then, so every
  // drawing call above records nothing and button() never fires. Taken once per overlay pass.
  bool hidden() const { return hidden_; }

  // Pixel size of a content texture (Texture.h paths); (0, 0) when unknown. Read once per path.
  Vec2 textureSize(const std::string& texturePath);
  // Where textures are read from; by default the world's content folder.
  void setContentRoot(std::filesystem::path root);

  Vec2 screenSize() const;
  // As recorded, in call order.
  const std::vector<OverlayCommand>& commands() const { return commands_; }
  // What to draw: the recorded commands with decluttered labels moved up a line or two until
  // they clear the nearer ones, or left out when they cannot. Widths are estimated from the
  // font size, a little generously, so the backend's real text never touches its neighbour.
  std::vector<OverlayCommand> layout() const;
  // Estimated box of a single-line label as the backends draw it inside `r` (pixels).
  static Rect labelBox(const OverlayCommand& label);

 private:
  World& world_;
  Input& input_;
  std::vector<OverlayCommand> commands_;
  Color tint_;
  bool hidden_ = false;
  std::filesystem::path root_;
  std::unordered_map<std::string, Vec2> sizes_;
  // Primary pointer, top-left coordinates.
  int pressPointer_ = -2;  // -1 mouse, else finger; -2 none
  Vec2 pressAt_{0, 0}, releaseAt_{0, 0};
  bool released_ = false;
};

// The current world's overlay.
inline Overlay& overlay() { return world().system<Overlay>(); }

}  // namespace rw

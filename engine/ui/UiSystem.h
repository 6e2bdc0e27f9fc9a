#pragma once
// Routes the pointer to widgets and describes what to draw. Created by the first Canvas or
// widget that is enabled; it creates Input first, so it reads this frame's input in beginFrame,
// before any behaviour's step: widget events (clicks, value changes) run there.
//
// Pointers: the mouse (button 0) and every finger are separate pointers, so one finger can hold
// a slider while another taps a button.
//   press   (button 0 pressed, touch Began): the top-most raycast target under it is found in
//           draw order (later siblings and children on top; canvases by sortingOrder). Raycast
//           targets are enabled Images and Texts with raycastTarget, and enabled interactable
//           Selectables, on active objects. The nearest enabled Selectable at or above the hit
//           object takes the press if interactable; otherwise the press does nothing.
//   drag    while held: sliders follow the pointer.
//   release over the same Selectable (button 0 released, touch Ended): click. A Canceled touch
//           or a release elsewhere clicks nothing.
// A frame without pointer activity costs a few comparisons.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace rw {

class Input;

// One thing to draw, in order. Rectangles in pixels, origin bottom-left.
struct UiDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  const Object* object = nullptr;
  const Image* image = nullptr;  // Kind::Image: fill, uvRect, preserveAspect are read from here
  const Text* text = nullptr;    // Kind::Text: runs(), alignment, font are read from here
  Rect rect;
  float scale = 1;                      // pixels per layout unit: multiply font sizes by it
  Color color;                          // the component's colour times the widget transition's tint
  const std::string* sprite = nullptr;  // Kind::Image: after sprite swap; never null there
};

class UiSystem : public System {
 public:
  explicit UiSystem(World& world);

  void beginFrame() override;
  void sceneUnloaded() override;

  // [SECTION] Queries (screen positions in pixels, origin bottom-left)
  // The top-most raycast target's object under the point, or null.
  Object* raycast(Vec2 screenPos) const;
  // The Selectable a press at the point would reach (null if none, or blocked).
  Selectable* selectableAt(Vec2 screenPos) const;
  // For game input: true when a press here would land on the UI instead of the game.
  bool isOverUi(Vec2 screenPos) const { return raycast(screenPos) != nullptr; }
  InputField* focusedField() const { return focused_.get(); }

  // Everything to draw this frame, back to front. Brings sliders and toggles' visuals up to date
  // first. For backends and tests; the headless build never calls it.
  void buildDrawList(std::vector<UiDrawItem>& out);

  // [SECTION] Registration, from the components' enable and disable hooks.
  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);
  void addSelectable(Selectable* s);
  void removeSelectable(Selectable* s);
  const std::vector<Selectable*>& selectables() const { return selectables_; }
  void setFocus(InputField* field);  // null clears; ends the edit of the field losing focus
  void addModal(ModalPanel* m);
  void removeModal(ModalPanel* m);
  // An enabled ModalPanel on an object active in the hierarchy.
  bool modalUp() const;
  void addBannerSlot(BannerSlot* b);
  void removeBannerSlot(BannerSlot* b);
  // The banner slot enabled last, or null.
  const BannerSlot* bannerSlot() const;

 private:
  struct Press {
    int pointer;  // -1 mouse, else finger id
    Weak<Selectable> target;
  };
  template <class Fn>
  void walk(Fn&& fn) const;
  void rootCanvases(std::vector<const Canvas*>& out) const;
  void pointerDown(int pointer, Vec2 pos);
  void pointerDrag(int pointer, Vec2 pos);
  void pointerUp(int pointer, Vec2 pos, bool click);
  void updateHover(Vec2 pos);
  void typeInto(InputField& field);

  World& world_;
  Input& input_;
  std::vector<Canvas*> canvases_;
  std::vector<Selectable*> selectables_;
  std::vector<ModalPanel*> modals_;
  std::vector<BannerSlot*> bannerSlots_;
  std::vector<Press> presses_;
  Weak<Selectable> hovered_;
  Weak<InputField> focused_;
};

// The one rule for layer 2 (world overlays: markers, labels, health bars, brackets, reticle,
// indicators) and the radar: hidden while a modal panel is up. Overlay records nothing then
// (Overlay::hidden()) and the backends skip the radar; drawers may ask too, to skip work.
bool modalPanelUp(const World& world);

// Presses a Button or Toggle by object path exactly as a tap on it would (its click, no
// position test). False with *error set when there is no such object, it is not active, it has
// no enabled Button or Toggle, or that is not interactable.
bool clickWidget(World& world, const std::string& objectPath, std::string* error);

// prop: "active" (active in hierarchy), "text" (InputField, else Text), "value" (Slider value,
// or Toggle isOn as a bool), "interactable" (Button, Slider, Toggle, InputField), "fill"
// (Image fillAmount). Null with *error set ("no object at ..." when the path names nothing).
nlohmann::json queryWidget(World& world, const std::string& objectPath, std::string_view prop,
                           std::string* error);

}  // namespace rw

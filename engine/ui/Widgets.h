#pragma once
// Widget components. They live on objects below a Canvas (see Canvas.h), draw in hierarchy order
// (a later sibling on top of an earlier one, children on top of their parent) and are drawn by the
// backends from UiSystem::buildDrawList(). None of them draws or polls input itself: UiSystem
// routes the pointer to them.
//
// Pointer rules (UiSystem.h has the details): a press (mouse button 0, or a touch beginning) goes
// to the top-most raycast target under it; the nearest enabled Selectable at or above that object
// receives it if it is interactable, otherwise the press is swallowed. A click happens on release
// over the same widget, as on phones: sliding a finger off a button cancels it.
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiTypes.h"

namespace rw {

// A coloured rectangle, optionally textured with a content texture (see Texture.h for paths).
class Image : public Component {
  RW_COMPONENT(Image)
 public:
  // fillOrigin per method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
  // Radial180 and Radial360 0 bottom, 1 left, 2 top, 3 right.
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  Color color;
  std::string sprite;    // texture path; empty draws a plain colour
  float fillAmount = 1;  // 0..1 of the rectangle shown, by fillMethod
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  Vec4 uvRect{0, 0, 1, 1};  // x, y, w, h in texture coordinates; animate x/y to scroll
  bool preserveAspect = false;
  bool raycastTarget = true;  // blocks presses to widgets below it

  void setSprite(const std::string& path) { sprite = path; }
  void setFillAmount(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }

  static void describe(TypeBuilder<Image>& t) {
    t.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod,
               {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"})
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("uvRect", &Image::uvRect)
        .field("preserveAspect", &Image::preserveAspect)
        .field("raycastTarget", &Image::raycastTarget)
        .method("SetSprite", &Image::setSprite)
        .method("SetFillAmount", &Image::setFillAmount);
  }
};

// A text label. fontSize is in layout units (the canvas scales it). With richText, <color>,
// <b>, <i> and <size> tags are parsed by runs() (RichText.h).
class Text : public Component {
  RW_COMPONENT(Text)
 public:
  enum class FontStyle { Normal, Bold, Italic, BoldItalic };

  std::string text;
  Color color{0.196f, 0.196f, 0.196f, 1};
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  std::string font;  // font path; empty uses the default font
  float lineSpacing = 1;
  bool richText = true;
  bool raycastTarget = true;

  void setText(const std::string& s) { text = s; }
  // The text as coloured runs for the renderer (one run when richText is off).
  std::vector<TextRun> runs() const;

  static void describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment, textAnchorNames())
        .field("fontStyle", &Text::fontStyle, {"Normal", "Bold", "Italic", "BoldItalic"})
        .field("font", &Text::font)
        .field("lineSpacing", &Text::lineSpacing)
        .field("richText", &Text::richText)
        .field("raycastTarget", &Text::raycastTarget)
        .method("SetText", &Text::setText);
  }
};

// Base of the widgets that take the pointer. The transition shows the state on targetGraphic
// (the Image on this object when unset): ColorTint multiplies its colour, SpriteSwap replaces its
// sprite (an empty sprite keeps the image's own).
class Selectable : public Component {
  RW_COMPONENT(Selectable)
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Weak<Image> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  std::string highlightedSprite, pressedSprite, disabledSprite;

  // Pressed while a pointer that went down on it is held; Highlighted while the mouse is over it.
  State state() const;
  bool isPressed() const { return presses_ > 0; }
  Image* targetImage() const;  // targetGraphic, else the Image on this object
  void setInteractable(bool on) { interactable = on; }

  // [SECTION] Pointer, called by UiSystem (positions in pixels, origin bottom-left).
  virtual void pointerDown(Vec2 screenPos) { (void)screenPos; }
  virtual void pointerDrag(Vec2 screenPos) { (void)screenPos; }
  // Release over the widget it went down on; also what clickWidget() calls.
  virtual void pointerClick() {}
  // Brings child widgets in line with the value (slider fill, checkmark); run before drawing.
  virtual void refreshVisuals() {}

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Selectable>& t) {
    t.field("interactable", &Selectable::interactable)
        .field("transition", &Selectable::transition, {"None", "ColorTint", "SpriteSwap"})
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("normalColor", &Selectable::normalColor)
        .field("highlightedColor", &Selectable::highlightedColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor)
        .field("highlightedSprite", &Selectable::highlightedSprite)
        .field("pressedSprite", &Selectable::pressedSprite)
        .field("disabledSprite", &Selectable::disabledSprite)
        .method("SetInteractable", &Selectable::setInteractable);
  }

 private:
  friend class UiSystem;
  int presses_ = 0;
  bool hovered_ = false;
};

class Button : public Selectable {
  RW_COMPONENT(Button)
 public:
  UiEvent<> onClick;

  void pointerClick() override;

  static void describe(TypeBuilder<Button>& t) {
    t.template base<Selectable>();
    t.field("onClick", &Button::onClick);
  }
};

// Drags its value along its rectangle (or, when handleRect is set, along the handle's parent:
// the slide area). fillRect and handleRect, if set, are re-anchored to show the value.
class Slider : public Selectable {
  RW_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  Weak<UiRect> fillRect;
  Weak<UiRect> handleRect;
  UiEvent<float> onValueChanged;

  // Clamped to [minValue, maxValue] and rounded when wholeNumbers; the event fires on a change.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * n); }

  void pointerDown(Vec2 screenPos) override { dragTo(screenPos); }
  void pointerDrag(Vec2 screenPos) override { dragTo(screenPos); }
  void refreshVisuals() override;

  static void describe(TypeBuilder<Slider>& t) {
    t.template base<Selectable>();
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction,
               {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"})
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("SetValue", &Slider::setValue);
  }

 private:
  float clampValue(float v) const;
  void dragTo(Vec2 screenPos);
};

// Radio behaviour for the toggles that name it: turning one on turns the others off.
class ToggleGroup : public Component {
  RW_COMPONENT(ToggleGroup)
 public:
  bool allowSwitchOff = false;  // a click on the toggle that is on may turn it off

  static void describe(TypeBuilder<ToggleGroup>& t) {
    t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  }
};

// Marks a panel that takes the screen from play (briefing, pause, settings, results, dialogs,
// tutorial cards). While one is active, world overlays and the radar are hidden: see
// modalPanelUp() in UiSystem.h.
class ModalPanel : public Component {
  RW_COMPONENT(ModalPanel)
 public:
  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<ModalPanel>& t) { (void)t; }
};

// The place a banner advert takes on a screen that shows no play (pause, results): a rectangle
// no control uses. The backends fit a showing banner into the active slot that was enabled
// last, keeping its aspect; with no slot active the screen shows play and no banner is drawn.
class BannerSlot : public Component {
  RW_COMPONENT(BannerSlot)
 public:
  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<BannerSlot>& t) { (void)t; }
};

// The banner advert as a widget: `shown` is made active while the banner network shows its
// banner, so scripts and layouts read it like any other widget (`ui:HUD/AdBanner/Shown.active`).
// Put it on an object that stays active.
class BannerView : public Component {
  RW_COMPONENT(BannerView)
 public:
  Weak<Object> shown;
  void onUpdate() override;
  static void describe(TypeBuilder<BannerView>& t) { t.field("shown", &BannerView::shown); }
};

// Flips on click. graphic (the checkmark) is enabled while on.
class Toggle : public Selectable {
  RW_COMPONENT(Toggle)
 public:
  bool isOn = true;
  Weak<Image> graphic;
  Weak<ToggleGroup> group;
  UiEvent<bool> onValueChanged;

  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void pointerClick() override;
  void refreshVisuals() override;

  static void describe(TypeBuilder<Toggle>& t) {
    t.template base<Selectable>();
    t.field("isOn", &Toggle::isOn)
        .field("graphic", &Toggle::graphic)
        .field("group", &Toggle::group)
        .field("onValueChanged", &Toggle::onValueChanged)
        .method("SetIsOn", &Toggle::setIsOn);
  }
};

// A one-line text entry. A click focuses it; typed text (Input::textInput) goes in while
// focused; "return", "enter" or "escape", or a press elsewhere, ends the edit and fires onEndEdit.
// textComponent shows the text; placeholder is shown while the text is empty.
class InputField : public Selectable {
  RW_COMPONENT(InputField)
 public:
  std::string text;
  int characterLimit = 0;  // characters (not bytes); 0 = no limit
  Weak<Text> textComponent;
  Weak<Object> placeholder;
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  // Cut to characterLimit; onValueChanged fires on a change.
  void setText(const std::string& s);
  bool isFocused() const { return focused_; }
  void activate();
  void deactivate();  // ends the edit (onEndEdit) if focused

  void pointerClick() override { activate(); }
  void refreshVisuals() override;
  void onDisable() override;

  static void describe(TypeBuilder<InputField>& t) {
    t.template base<Selectable>();
    t.field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit)
        .method("SetText", &InputField::setText);
  }

 private:
  friend class UiSystem;
  bool focused_ = false;
};

}  // namespace rw

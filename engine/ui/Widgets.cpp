/*
 * Holds the run-time behaviour of the widgets: how a press becomes a value change, how that value
 * is shown, and how the event reaches content and code. UiSystem calls the pointer methods. They
 * end in a setter that stores the new value, refreshes the child visuals and only then invokes the
 * event, so listeners see a finished state. Event calls from content go through dispatchUiCall,
 * which finds the method by name through reflection. Enabling a widget, modal panel or banner slot
 * registers it with UiSystem, and disabling takes it out again.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"

namespace rw {

// [SECTION] Event calls

void dispatchUiCall(const UiCall& call, const Json* value, MethodInfo::Arg valueKind) {
  Object* o = call.target.get();
  if (!o) {
    log::warn("ui event: the target of {}.{} is gone or was never set", call.component,
              call.method);
    return;
  }
  // A click passes a null value, so it uses the stored arguments whatever valueKind holds.
  const bool dynamic = value && !call.staticArg;
  if (call.component == "Object") {
    if (call.method != "SetActive") {
      log::warn("ui event: {}: Object has no method {} (only SetActive)", o->path(), call.method);
      return;
    }
    o->setActive(dynamic && valueKind == MethodInfo::Arg::Bool ? value->get<bool>() : call.boolArg);
    return;
  }
  Component* c = nullptr;
  const MethodInfo* m = nullptr;
  if (!call.component.empty()) {
    const TypeInfo* type = Registry::find(call.component);
    c = type ? o->getComponent(*type) : nullptr;
    if (!c) {
      log::warn("ui event: {} has no component {}", o->path(), call.component);
      return;
    }
    m = c->type().method(call.method);
  } else {
    // With no component named, the first live component whose type has the method wins, so
    // component order matters when two share a method name.
    for (auto& each : o->components()) {
      if (each->destroyed()) continue;
      if ((m = each->type().method(call.method))) {
        c = each.get();
        break;
      }
    }
  }
  if (!m) {
    log::warn("ui event: {}: no method {} on {}", o->path(), call.method,
              call.component.empty() ? "any component" : call.component);
    return;
  }
  Json arg;
  if (m->arg != MethodInfo::Arg::None) {
    // The event's value is passed only when the kinds match exactly. A slider's float sent to an
    // int method is not converted: the method gets the stored intArg.
    if (dynamic && m->arg == valueKind) {
      arg = *value;
    } else {
      switch (m->arg) {
        case MethodInfo::Arg::Int:
          arg = call.intArg;
          break;
        case MethodInfo::Arg::Float:
          arg = call.floatArg;
          break;
        case MethodInfo::Arg::String:
          arg = call.stringArg;
          break;
        case MethodInfo::Arg::Bool:
          arg = call.boolArg;
          break;
        case MethodInfo::Arg::None:
          break;
      }
    }
  }
  m->call(c, arg);
}

// [SECTION] Text

std::vector<TextRun> Text::runs() const {
  const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
  const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
  if (richText) return parseRichText(text, color, bold, italic);
  if (text.empty()) return {};
  return {TextRun{text, color, bold, italic, 0}};
}

// [SECTION] Selectable

Selectable::State Selectable::state() const {
  // The order is the priority: a disabled widget shows Disabled even while held, and a held one
  // shows Pressed even under the mouse.
  if (!interactable) return State::Disabled;
  if (presses_ > 0) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

Image* Selectable::targetImage() const {
  if (Image* i = targetGraphic.get()) return i;
  return getComponent<Image>();
}

void Selectable::onEnable() {
  world().system<UiSystem>().addSelectable(this);
  refreshVisuals();
}

// Clears the pointer state so that a widget disabled while held does not come back pressed.
// findSystem is used so that disabling never creates a UiSystem.
void Selectable::onDisable() {
  presses_ = 0;
  hovered_ = false;
  if (auto* ui = world().findSystem<UiSystem>()) ui->removeSelectable(this);
}

void Button::pointerClick() {
  // Tested again here because a widget can be switched off between press and release.
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.invoke();
}

// [SECTION] Slider

float Slider::clampValue(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValueWithoutNotify(float v) {
  value = clampValue(v);
  refreshVisuals();
}

void Slider::setValue(float v) {
  const float c = clampValue(v);
  // Compares after clamping: with value and maxValue both 1, setValue(5) clamps to 1 and fires
  // nothing.
  if (c == value) return;
  value = c;
  refreshVisuals();
  onValueChanged.invoke(value);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also works for a reversed range: min 10, max 0, value 4 gives (4 - 10) / (0 - 10) = 0.6.
  return std::clamp((clampValue(value) - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::dragTo(Vec2 p) {
  if (!interactable) return;
  const Vec2 screen = world().system<Input>().screenSize();
  const Object* area = &object();
  if (UiRect* h = handleRect.get(); h && h->object().parent()) area = h->object().parent();
  const Rect r = screenRectOf(*area, screen);
  float n = 0;
  switch (direction) {
    case Direction::LeftToRight:
      n = r.w > 0 ? (p.x - r.x) / r.w : 0;
      break;
    case Direction::RightToLeft:
      n = r.w > 0 ? 1 - (p.x - r.x) / r.w : 0;
      break;
    case Direction::BottomToTop:
      n = r.h > 0 ? (p.y - r.y) / r.h : 0;
      break;
    case Direction::TopToBottom:
      n = r.h > 0 ? 1 - (p.y - r.y) / r.h : 0;
      break;
  }
  // Example: a left-to-right area at x 100, 200 wide, pressed at 150 gives n = 0.25. On a 0 to 10
  // whole-number slider that is 2.5, rounded to 3, so the handle lands at 0.3 and not under the
  // pointer.
  setNormalizedValue(std::clamp(n, 0.f, 1.f));
}

void Slider::refreshVisuals() {
  const float n = normalizedValue();
  const int axis =
      direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  // Only the anchors along the slide axis change. At n = 0.25 a normal fill spans 0 to 0.25, a
  // reversed one 0.75 to 1.
  if (UiRect* f = fillRect.get()) {
    f->anchorMin[axis] = reversed ? 1 - n : 0;
    f->anchorMax[axis] = reversed ? 1 : n;
  }
  if (UiRect* h = handleRect.get()) h->anchorMin[axis] = h->anchorMax[axis] = reversed ? 1 - n : n;
}

// [SECTION] Toggle

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn = on;
  refreshVisuals();
}

void Toggle::setIsOn(bool on) {
  if (on == isOn) return;
  ToggleGroup* g = group.get();
  UiSystem* ui = world().findSystem<UiSystem>();
  std::vector<Toggle*> others;
  if (g && ui)
    for (Selectable* s : ui->selectables())
      if (auto* t = dynamic_cast<Toggle*>(s); t && t != this && t->group.get() == g && t->isOn)
        others.push_back(t);
  if (g && !on && !g->allowSwitchOff && others.empty()) return;  // one must stay on
  // Must be set before the others are turned off: each of them runs the group test above and may
  // go off only because it finds this toggle on. Listeners hear this toggle's true first, then
  // each false.
  isOn = on;
  refreshVisuals();
  onValueChanged.invoke(isOn);
  if (on)
    for (Toggle* t : others) t->setIsOn(false);
}

void Toggle::pointerClick() {
  if (!interactable || !isActiveAndEnabled()) return;
  setIsOn(!isOn);
}

void Toggle::refreshVisuals() {
  if (Image* g = graphic.get(); g && g->enabled() != isOn) g->setEnabled(isOn);
}

// [SECTION] InputField

namespace {
// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which gives one per code
// point.
size_t utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
// Byte length of the first `chars` characters.
size_t utf8Prefix(const std::string& s, size_t chars) {
  // For "aéb" (4 bytes) and chars = 2, the third character starts at byte 3, so 3 is returned and
  // é stays whole.
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) return i;
  return s.size();
}
}  // namespace

void InputField::setText(const std::string& s) {
  std::string t = s;
  if (characterLimit > 0 && utf8Length(t) > static_cast<size_t>(characterLimit))
    t.resize(utf8Prefix(t, static_cast<size_t>(characterLimit)));
  // Compared after the cut, so adding to a full field changes nothing and fires nothing.
  if (t == text) return;
  text = std::move(t);
  refreshVisuals();
  onValueChanged.invoke(text);
}

void InputField::activate() {
  if (!interactable || !isActiveAndEnabled()) return;
  world().system<UiSystem>().setFocus(this);
}

void InputField::deactivate() {
  if (!focused_) return;
  if (auto* ui = world().findSystem<UiSystem>()) ui->setFocus(nullptr);
  // Clears the flag even when there is no UiSystem to do it.
  focused_ = false;
}

void InputField::refreshVisuals() {
  if (Text* t = textComponent.get(); t && t->text != text) t->text = text;
  if (Object* p = placeholder.get(); p && p->activeSelf() != text.empty())
    p->setActive(text.empty());
}

void InputField::onDisable() {
  // The edit ends first, while the field is still registered.
  deactivate();
  Selectable::onDisable();
}

void ModalPanel::onEnable() { world().system<UiSystem>().addModal(this); }

void ModalPanel::onDisable() {
  if (auto* ui = world().findSystem<UiSystem>()) ui->removeModal(this);
}

// Polls the banner service on each update and touches the object only when the state differs.
void BannerView::onUpdate() {
  Object* o = shown.get();
  const bool on = Services::banner().bannerShowing();
  if (o && o->activeSelf() != on) o->setActive(on);
}

void BannerSlot::onEnable() { world().system<UiSystem>().addBannerSlot(this); }

void BannerSlot::onDisable() {
  if (auto* ui = world().findSystem<UiSystem>()) ui->removeBannerSlot(this);
}

}  // namespace rw

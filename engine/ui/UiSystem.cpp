/*
 * Routes pointer and keyboard input to widgets, builds the list of images and texts to draw, and
 * lets widgets be clicked and queried by path. Drawing and hit testing share walk(), which visits
 * the canvases in sorting order and parents before children, so what is drawn last is also what is
 * hit first. beginFrame() turns touches and the mouse into presses, each bound to the Selectable
 * it began on until release. Focus belongs to at most one InputField, and changing it ends the
 * previous edit.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace rw {

namespace {

// Parents come before their children and siblings keep their order, so later calls of fn lie on
// top. An inactive or dying child takes its whole subtree out of the walk.
template <class Fn>
void visitUi(Object& o, const UiNode& node, Fn& fn) {
  fn(o, node);
  for (Object* c : o.children())
    if (c->activeSelf() && !c->destroying()) visitUi(*c, childNode(node, *c), fn);
}

// Menus hit-test the whole tree several times a frame: componentAs keeps its answers per type.
bool isRaycastTarget(const Object& o) {
  for (auto& c : o.components()) {
    if (c->destroyed() || !c->enabled()) continue;
    if (auto* i = componentAs<Image>(c.get()); i && i->raycastTarget) return true;
    if (auto* t = componentAs<Text>(c.get()); t && t->raycastTarget) return true;
    // An interactable Selectable catches the pointer without any graphic; one that is not
    // interactable can still be hit through an Image or Text on its object.
    if (auto* s = componentAs<Selectable>(c.get()); s && s->interactable) return true;
  }
  return false;
}

// Also returns one that is not interactable; selectableAt() needs to see it to stop there.
Selectable* enabledSelectable(const Object& o) {
  for (auto& c : o.components())
    if (auto* s = componentAs<Selectable>(c.get()); s && !s->destroyed() && s->enabled()) return s;
  return nullptr;
}

Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

UiSystem::UiSystem(World& world) : world_(world), input_(world.system<Input>()) {}

// [SECTION] Registration

void UiSystem::addCanvas(Canvas* c) {
  // A second entry would make the walk visit the canvas twice. The list order also decides ties in
  // sortingOrder.
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::removeCanvas(Canvas* c) { std::erase(canvases_, c); }

void UiSystem::addSelectable(Selectable* s) {
  if (std::find(selectables_.begin(), selectables_.end(), s) == selectables_.end())
    selectables_.push_back(s);
}

void UiSystem::removeSelectable(Selectable* s) {
  std::erase(selectables_, s);
  // With its presses gone, a later release of the same pointer finds nothing and makes no click.
  std::erase_if(presses_, [&](const Press& p) { return p.target.get() == s; });
  if (hovered_.get() == s) hovered_ = nullptr;
}

void UiSystem::setFocus(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) return;
  // The new focus is in place before onEndEdit runs, so a handler that asks for the focus or moves
  // it again sees the current state.
  focused_ = field;
  if (field) field->focused_ = true;
  if (old) {
    old->focused_ = false;
    old->onEndEdit.invoke(old->text);
  }
}

void UiSystem::sceneUnloaded() {
  // Drops presses whose target no longer exists; the others carry on across the unload.
  std::erase_if(presses_, [](const Press& p) { return !p.target; });
  if (!focused_) focused_ = nullptr;
}

// [SECTION] Walking and hit testing

void UiSystem::rootCanvases(std::vector<const Canvas*>& out) const {
  for (const Canvas* c : canvases_) {
    bool nested = false;
    // A canvas below an enabled one is reached by walking that ancestor; as a root of its own it
    // would be visited twice.
    for (const Object* p = c->object().parent(); p && !nested; p = p->parent())
      if (const Canvas* pc = p->getComponent<Canvas>(); pc && pc->isActiveAndEnabled())
        nested = true;
    if (!nested) out.push_back(c);
  }
  // Ascending, so higher orders are visited last and lie on top; being stable, it leaves ties in
  // list order.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
}

template <class Fn>
void UiSystem::walk(Fn&& fn) const {
  std::vector<const Canvas*> roots;
  rootCanvases(roots);
  const Vec2 screen = input_.screenSize();
  for (const Canvas* c : roots) visitUi(c->object(), canvasNode(*c, screen), fn);
}

// Walks everything and lets each later hit replace the earlier one, which leaves the topmost
// object.
Object* UiSystem::raycast(Vec2 pos) const {
  Object* hit = nullptr;
  walk([&](Object& o, const UiNode& n) {
    if (isRaycastTarget(o) && n.screen().contains(pos)) hit = &o;  // later draws on top
  });
  return hit;
}

// Climbs from the object hit, so a press on a button's label finds the button. The first enabled
// Selectable decides: if it is not interactable the result is null, and the press does not pass to
// one further up.
Selectable* UiSystem::selectableAt(Vec2 pos) const {
  for (Object* o = raycast(pos); o; o = o->parent())
    if (Selectable* s = enabledSelectable(*o)) return s->interactable ? s : nullptr;
  return nullptr;
}

// [SECTION] Pointer routing

void UiSystem::beginFrame() {
  const Input& in = input_;
  const bool mouse = in.mousePressed(0) || in.mouseReleased(0) || in.mouseMoved();
  // An open press or a focused field keeps the work going without new pointer events: typing, for
  // one, needs it.
  if (in.touchCount() == 0 && !mouse && presses_.empty() && !focused_) return;

  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch t = in.touch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        pointerDown(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        pointerDrag(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        pointerUp(t.fingerId, t.position, true);
        break;
      case TouchPhase::Canceled:
        // A canceled touch releases its target but makes no click.
        pointerUp(t.fingerId, t.position, false);
        break;
    }
  }
  const Vec2 mp = in.mousePosition();
  // The mouse takes part as pointer -1, with the same press handling as a finger.
  if (in.mousePressed(0))
    pointerDown(-1, mp);
  else if (in.mouseHeld(0) && in.mouseMoved())
    pointerDrag(-1, mp);
  // Not an else branch: when press and release arrive in the same frame, both are handled, the
  // press first.
  if (in.mouseReleased(0)) pointerUp(-1, mp, true);
  if (in.mouseMoved()) updateHover(mp);

  // Comes after the pointers, so text goes to the field that has the focus once this frame's
  // presses are handled.
  if (InputField* f = focused_.get()) typeInto(*f);
}

void UiSystem::pointerDown(int pointer, Vec2 pos) {
  // A finger that begins again without having ended lets go of what it held.
  std::erase_if(presses_, [&](const Press& p) {
    if (p.pointer != pointer) return false;
    if (Selectable* s = p.target.get(); s && s->presses_ > 0) --s->presses_;
    return true;
  });
  Selectable* s = selectableAt(pos);
  // Pressing anything but the focused field, empty space included, ends the edit before the new
  // target hears of the press.
  if (InputField* f = focused_.get(); f && f != s) setFocus(nullptr);
  if (!s || !s->isActiveAndEnabled()) return;  // an end-edit handler may have hidden it
  presses_.push_back({pointer, s});
  // Counts pointers rather than setting a flag: with two fingers on a widget, lifting one leaves
  // it held.
  ++s->presses_;
  s->pointerDown(pos);
}

void UiSystem::pointerDrag(int pointer, Vec2 pos) {
  // Goes to the widget the press began on without a new hit test, so a drag goes on after the
  // pointer leaves its rectangle.
  for (const Press& p : presses_)
    if (p.pointer == pointer) {
      if (Selectable* s = p.target.get(); s && s->isActiveAndEnabled()) s->pointerDrag(pos);
      return;
    }
}

void UiSystem::pointerUp(int pointer, Vec2 pos, bool click) {
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& p) { return p.pointer == pointer; });
  if (it == presses_.end()) return;
  Selectable* s = it->target.get();
  // The target was copied out first, since erasing invalidates the iterator. The press is closed
  // before the click handler runs, which may itself change presses_.
  presses_.erase(it);
  if (!s) return;
  if (s->presses_ > 0) --s->presses_;
  // A click needs the release over the widget that was pressed; sliding off and back before
  // letting go still counts.
  if (click && s->isActiveAndEnabled() && selectableAt(pos) == s) s->pointerClick();
}

void UiSystem::updateHover(Vec2 pos) {
  Selectable* h = selectableAt(pos);
  Selectable* old = hovered_.get();
  if (h == old) return;
  if (old) old->hovered_ = false;
  hovered_ = h;
  if (h) h->hovered_ = true;
}

void UiSystem::typeInto(InputField& f) {
  // A field that was hidden or locked during editing gives up the focus, which also fires its
  // onEndEdit.
  if (!f.isActiveAndEnabled() || !f.interactable) {
    setFocus(nullptr);
    return;
  }
  const Input& in = input_;
  // Works on a copy, so typed text and a backspace in one frame reach the field as a single
  // setText().
  std::string t = f.text;
  bool changed = false;
  if (!in.textInput().empty()) {
    t += in.textInput();
    changed = true;
  }
  if (in.keyPressed("backspace") && !t.empty()) {
    // Steps back over UTF-8 continuation bytes to remove a whole character: for "é" (C3 A9) it
    // moves from A9 to C3 and cuts both.
    size_t i = t.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
    t.resize(i);
    changed = true;
  }
  if (changed) f.setText(t);
  // Comes after setText(), so the edit ends with this frame's characters already handed over.
  if (in.keyPressed("return") || in.keyPressed("enter") || in.keyPressed("escape"))
    setFocus(nullptr);
}

// [SECTION] Drawing

void UiSystem::buildDrawList(std::vector<UiDrawItem>& out) {
  out.clear();
  {
    auto all = selectables_;  // refreshing may show or hide objects
    // Each entry of the copy is looked up in the live list before use, so a widget removed by an
    // earlier refresh is skipped and its pointer never followed.
    for (Selectable* s : all)
      if (std::find(selectables_.begin(), selectables_.end(), s) != selectables_.end())
        s->refreshVisuals();
  }
  struct Tinted {
    const Image* image;
    const Selectable* by;
  };
  // Gathered before the walk because a Selectable's target image may sit on another object, and
  // the walk meets only the image.
  std::vector<Tinted> tinted;
  for (const Selectable* s : selectables_)
    if (s->transition != Selectable::Transition::None)
      if (const Image* i = s->targetImage()) tinted.push_back({i, s});

  walk([&](Object& o, const UiNode& n) {
    bool haveRect = false;
    Rect rect;
    for (auto& c : o.components()) {
      if (c->destroyed() || !c->enabled()) continue;
      const Image* image = dynamic_cast<const Image*>(c.get());
      const Text* text = image ? nullptr : dynamic_cast<const Text*>(c.get());
      if (!image && !text) continue;
      // Worked out once per object, and only if it has something to draw.
      if (!haveRect) {
        rect = n.screen();
        haveRect = true;
      }
      UiDrawItem item;
      // Items point at the object, its component and the sprite name, so the list must not be used
      // after those are gone.
      item.object = &o;
      item.rect = rect;
      item.scale = n.scale.y;
      if (text) {
        item.kind = UiDrawItem::Kind::Text;
        item.text = text;
        item.color = text->color;
      } else {
        item.kind = UiDrawItem::Kind::Image;
        item.image = image;
        item.color = image->color;
        item.sprite = &image->sprite;
        // If several Selectables share an image, the first in the list sets its look.
        for (const Tinted& t : tinted) {
          if (t.image != image) continue;
          const Selectable& s = *t.by;
          const Selectable::State st = s.state();
          if (s.transition == Selectable::Transition::ColorTint) {
            const Color tint = st == Selectable::State::Disabled      ? s.disabledColor
                               : st == Selectable::State::Pressed     ? s.pressedColor
                               : st == Selectable::State::Highlighted ? s.highlightedColor
                                                                      : s.normalColor;
            // Multiplies channel by channel: an image alpha of 0.5 under a tint alpha of 0.5 gives
            // 0.25.
            item.color = item.color * tint;
          } else {
            const std::string* swap = st == Selectable::State::Disabled      ? &s.disabledSprite
                                      : st == Selectable::State::Pressed     ? &s.pressedSprite
                                      : st == Selectable::State::Highlighted ? &s.highlightedSprite
                                                                             : nullptr;
            // In the normal state, or when no sprite is named for the current one, the image keeps
            // its own.
            if (swap && !swap->empty()) item.sprite = swap;
          }
          break;
        }
      }
      // Items are added in visiting order, which is the drawing order from back to front.
      out.push_back(item);
    }
  });
}

// [SECTION] Automation

namespace {
Object* widgetObject(World& world, const std::string& path, std::string* error) {
  Object* o = world.objectAtPath(path);
  if (!o && error) *error = "no object at \"" + path + "\"";
  return o;
}
}  // namespace

// Clicks without a pointer position or hit test, so a widget covered by another or off the screen
// still responds. On failure nothing is clicked and *error gives the reason.
bool clickWidget(World& world, const std::string& path, std::string* error) {
  std::string scratch;
  // With a stand-by string the messages below need no null test.
  if (!error) error = &scratch;
  Object* o = widgetObject(world, path, error);
  if (!o) return false;
  if (!o->activeInHierarchy()) {
    *error = "\"" + path + "\" is not active";
    return false;
  }
  Selectable* s = o->getComponent<Button>();
  if (!s) s = o->getComponent<Toggle>();
  if (!s) {
    *error = "\"" + path + "\" has no Button or Toggle";
    return false;
  }
  if (!s->enabled()) {
    *error = "the " + std::string(s->type().name) + " of \"" + path + "\" is disabled";
    return false;
  }
  if (!s->interactable) {
    *error = "\"" + path + "\" is not interactable";
    return false;
  }
  // A tap ends any text edit first, as a real press would.
  if (auto* ui = world.findSystem<UiSystem>()) ui->setFocus(nullptr);
  s->pointerClick();
  return true;
}

// The JSON type follows the property: a boolean for active and interactable, a string for text, a
// number for fill. "value" is a number for a Slider and a boolean for a Toggle. Failure gives JSON
// null and sets *error.
nlohmann::json queryWidget(World& world, const std::string& path, std::string_view prop,
                           std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  Object* o = widgetObject(world, path, error);
  if (!o) return nullptr;
  auto missing = [&](const char* what) {
    *error = "\"" + path + "\" has no " + what;
    return nlohmann::json();
  };
  if (prop == "active") return o->activeInHierarchy();
  if (prop == "text") {
    // InputField is asked first, so an object that also has a Text reports the edited text.
    if (auto* f = o->getComponent<InputField>()) return f->text;
    if (auto* t = o->getComponent<Text>()) return t->text;
    return missing("Text or InputField");
  }
  if (prop == "value") {
    if (auto* s = o->getComponent<Slider>()) return s->value;
    if (auto* t = o->getComponent<Toggle>()) return t->isOn;
    return missing("Slider or Toggle");
  }
  if (prop == "interactable") {
    if (auto* s = o->getComponent<Selectable>()) return s->interactable;
    return missing("Button, Slider, Toggle or InputField");
  }
  if (prop == "fill") {
    if (auto* i = o->getComponent<Image>()) return i->fillAmount;
    return missing("Image");
  }
  *error = "unknown widget property \"" + std::string(prop) +
           "\" (active, text, value, interactable, fill)";
  return nullptr;
}

// Repeated adds are not filtered, but removeModal() erases all entries of the panel at once.
void UiSystem::addModal(ModalPanel* m) { modals_.push_back(m); }

void UiSystem::removeModal(ModalPanel* m) {
  modals_.erase(std::remove(modals_.begin(), modals_.end(), m), modals_.end());
}

bool UiSystem::modalUp() const {
  // Reads the hierarchy on each call, so a registered panel below an inactive parent does not
  // count.
  return std::any_of(modals_.begin(), modals_.end(),
                     [](const ModalPanel* m) { return m->object().activeInHierarchy(); });
}

void UiSystem::addBannerSlot(BannerSlot* b) { bannerSlots_.push_back(b); }

void UiSystem::removeBannerSlot(BannerSlot* b) {
  bannerSlots_.erase(std::remove(bannerSlots_.begin(), bannerSlots_.end(), b), bannerSlots_.end());
}

// The slot added last wins; when it is removed, the one before it takes over again.
const BannerSlot* UiSystem::bannerSlot() const {
  return bannerSlots_.empty() ? nullptr : bannerSlots_.back();
}

bool modalPanelUp(const World& world) {
  // Without a UiSystem no panel can be registered, so the answer is false.
  const UiSystem* ui = world.findSystem<UiSystem>();
  return ui && ui->modalUp();
}

}  // namespace rw

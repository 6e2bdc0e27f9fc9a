/*
 * Collects fed events in queues and turns them into per-frame state, so queries between two
 * beginFrame() calls agree with each other. Each key, mouse button or finger gets at most one
 * press or release edge per frame; later events for it are queued again, so a quick tap still
 * shows as a press and then a release. Bindings translate raw key names into action names, which
 * share the key list with ordinary keys. Pointer position and acceleration are not queued: the
 * latest value wins.
 */
#include "engine/input/Input.h"

#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace rw {

namespace {

// Changes ASCII letters only; other bytes, including those of UTF-8 sequences, pass through.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// stored is already lower-case.
bool sameName(const std::string& stored, std::string_view name) {
  if (stored.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (stored[i] != lower(name[i])) return false;
  return true;
}

template <class V, class T>
bool contains(const V& v, const T& x) {
  return std::find(std::begin(v), std::end(v), x) != std::end(v);
}

}  // namespace

Input::Input(World& world) { (void)world; }

// [SECTION] Feeding

bool Input::onScreen(Vec2& pixelPos) const {
  // Clamping cannot repair a NaN, so non-finite positions are refused first. Finite ones are moved
  // to the nearest edge in place: x = -5 becomes 0.
  if (!std::isfinite(pixelPos.x) || !std::isfinite(pixelPos.y)) return false;
  pixelPos.x = std::clamp(pixelPos.x, 0.f, static_cast<float>(width_));
  pixelPos.y = std::clamp(pixelPos.y, 0.f, static_cast<float>(height_));
  return true;
}

void Input::setScreenSize(int w, int h) {
  // At least 1 each way, so the screen never has a zero side.
  width_ = std::clamp(w, 1, kMaxScreen);
  height_ = std::clamp(h, 1, kMaxScreen);
  // Cameras project onto the same screen the pointer lives on.
  Screen::setSize(width_, height_);
}

void Input::feedKey(std::string_view name, bool down) {
  if (name.empty()) return;
  std::string n(name);
  for (char& c : n) c = lower(c);
  // Recorded before bindings apply, so the raw list names the physical key even when only its
  // action is pushed. It is a copy because n may be moved away below.
  if (down) rawPending_.push_back(n);
  if (!bindingsSet_) reloadBindings();
  if (bindings_.empty()) {
    pushKey(std::move(n), down);
    return;
  }
  bool isAction = false, bound = false;
  // Runs through the whole table, since one key may drive several actions.
  for (const KeyBinding& b : bindings_) {
    if (b.action == n) isAction = true;
    if (b.key == n || contains(b.pads, n)) {
      bound = true;
      pressAction(b.action, n, down);
    }
  }
  // With "jump" bound to "space", feeding "space" yields only "jump", and an unbound "x" yields
  // "x". A raw key that happens to be named "jump" yields nothing, so it cannot pass for the
  // action. Pad buttons are pushed under their own name as well.
  if (isPadButtonName(n) || (!isAction && !bound)) pushKey(std::move(n), down);
}

void Input::pushKey(std::string name, bool down) { keyEvents_.push_back({std::move(name), down}); }

// An action held by two sources (a key and a button) stays down until both let go.
void Input::pressAction(const std::string& action, const std::string& source, bool down) {
  auto it = std::find_if(holders_.begin(), holders_.end(),
                         [&](const Holders& h) { return h.action == action; });
  if (it == holders_.end()) it = holders_.insert(holders_.end(), Holders{action, {}});
  auto& src = it->sources;
  // Only a change between no sources and some is an event. Key down queues a press; button down
  // and key up queue nothing; button up queues the release.
  const bool was = !src.empty();
  if (down && !contains(src, source)) src.push_back(source);
  if (!down) src.erase(std::remove(src.begin(), src.end(), source), src.end());
  if (was != !src.empty()) pushKey(action, !src.empty());
}

void Input::setBindings(std::vector<KeyBinding> table) {
  bindings_ = std::move(table);
  bindingsSet_ = true;
  // What was held under the old table lets go (a key moved mid-press must not stick).
  for (auto& h : holders_)
    if (!h.sources.empty()) pushKey(h.action, false);
  // A key still physically down has no holder now, so its later release queues nothing.
  holders_.clear();
}

void Input::feedTouch(int fingerId, Vec2 pixelPos, TouchPhase phase) {
  if (!onScreen(pixelPos)) {
    // A lift still lifts (the finger stays where it was); anything else is dropped.
    if (phase != TouchPhase::Ended && phase != TouchPhase::Canceled) return;
    // NaN marks a lift without a usable position; applyTouch() checks for it and leaves the finger
    // where it was.
    pixelPos = Vec2(std::numeric_limits<float>::quiet_NaN());
  }
  touchEvents_.push_back({fingerId, pixelPos, phase});
}

void Input::feedMouseButton(int button, bool down) {
  if (valid(button)) mouseEvents_.push_back({button, down});
}

void Input::feedMousePosition(Vec2 pixelPos) {
  // A rejected position leaves the previous one in force.
  if (onScreen(pixelPos)) pendingMousePos_ = pixelPos;
}

void Input::feedAccelerometer(Vec3 g) {
  // One bad component drops the whole reading, and the last good one stays.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(g[i])) return;
  pendingAccel_ = glm::clamp(g, Vec3(-kMaxG), Vec3(kMaxG));
}

void Input::feedText(std::string_view utf8) { pendingText_ += utf8; }

void Input::releaseAll() {
  // The releases go through the queues, so readers see ordinary release edges and canceled touches
  // at the next beginFrame(). Clearing the holders lets the next press of an action count as a
  // fresh one.
  holders_.clear();
  for (auto& k : keys_)
    if (k.s.held) keyEvents_.push_back({k.name, false});
  for (int b = 0; b < kMouseButtons; ++b)
    if (mouse_[b].held) mouseEvents_.push_back({b, false});
  for (auto& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      touchEvents_.push_back({t.fingerId, t.position, TouchPhase::Canceled});
}

// [SECTION] Queries

const Touch* Input::findTouch(int fingerId) const {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

const Input::KeyState* Input::findKey(std::string_view name) const {
  for (auto& k : keys_)
    if (sameName(k.name, name)) return &k;
  return nullptr;
}

// Expects a name already in lower case, unlike findKey(). Adding a name may move the list, so a
// returned reference is good only until the next addition.
Input::KeyState& Input::keyState(const std::string& name) {
  for (auto& k : keys_)
    if (k.name == name) return k;
  keys_.push_back({name, {}});
  return keys_.back();
}

bool Input::keyHeld(std::string_view name) const {
  const KeyState* k = findKey(name);
  // A key that has had no event has no entry and reads as not held.
  return k && k->s.held;
}
bool Input::keyPressed(std::string_view name) const {
  const KeyState* k = findKey(name);
  return k && k->s.pressed;
}
bool Input::keyReleased(std::string_view name) const {
  const KeyState* k = findKey(name);
  return k && k->s.released;
}

bool Input::anyKeyHeld() const {
  for (auto& k : keys_)
    if (k.s.held) return true;
  for (auto& m : mouse_)
    if (m.held) return true;
  return false;
}

bool Input::anyKeyPressed() const {
  for (auto& k : keys_)
    if (k.s.pressed) return true;
  for (auto& m : mouse_)
    if (m.pressed) return true;
  return false;
}

// [SECTION] Frame

void Input::applyTouch(const TouchEvent& e, std::vector<int>& edged,
                       std::vector<TouchEvent>& later) {
  // Once a finger has begun or lifted this frame, everything after it waits, which keeps that
  // finger's events in order.
  if (contains(edged, e.fingerId)) {
    later.push_back(e);
    return;
  }
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.fingerId == e.fingerId; });
  Touch* t = it == touches_.end() ? nullptr : &*it;
  switch (e.phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (t) {
        // Moves within a frame add up: x going 10, 14, 12 gives a delta of 2. A finger that
        // returns to where it started counts as stationary.
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        t->phase = t->deltaPosition != Vec2(0, 0) ? TouchPhase::Moved : TouchPhase::Stationary;
        return;
      }
      [[fallthrough]];  // a finger we never saw go down starts here
    case TouchPhase::Began:
      // A second start for a finger already down restarts it in place, so there is one entry per
      // finger.
      if (t) {
        *t = Touch{e.fingerId, e.pos, Vec2(0, 0), TouchPhase::Began};
      } else {
        touches_.push_back(Touch{e.fingerId, e.pos, Vec2(0, 0), TouchPhase::Began});
      }
      edged.push_back(e.fingerId);
      return;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      // A lift for a finger that is not tracked has nothing to end.
      if (!t) return;
      if (std::isfinite(e.pos.x)) {
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
      }
      t->phase = e.phase;
      edged.push_back(e.fingerId);
      return;
  }
}

void Input::beginFrame() {
  if (!bindingsSet_) reloadBindings();  // readers of bindings() see the table before any key
  // Hands over the names gathered since the last frame; the clear then drops the older ones.
  rawPressed_.swap(rawPending_);
  rawPending_.clear();
  // Keys: one edge per key per frame; the rest waits for the next frame.
  for (auto& k : keys_) k.s.pressed = k.s.released = false;
  if (!keyEvents_.empty()) {
    std::vector<KeyEvent> events;
    // Taking the queue out first lets deferred events go back into it during the loop, ahead of
    // anything fed later.
    events.swap(keyEvents_);
    std::vector<size_t> edged;  // indices into keys_, which may grow below
    for (auto& e : events) {
      // Down, up, down fed in one frame therefore plays out over three frames.
      if (std::any_of(edged.begin(), edged.end(),
                      [&](size_t i) { return keys_[i].name == e.name; })) {
        keyEvents_.push_back(std::move(e));
        continue;
      }
      KeyState& k = keyState(e.name);
      // Skipped events do not use up the key's edge, so a real change behind them still lands this
      // frame.
      if (k.s.held == e.down) continue;  // auto-repeat or a stray release
      k.s.held = e.down;
      (e.down ? k.s.pressed : k.s.released) = true;
      edged.push_back(static_cast<size_t>(&k - keys_.data()));
    }
  }

  for (auto& m : mouse_) m.pressed = m.released = false;
  if (!mouseEvents_.empty()) {
    std::vector<MouseEvent> events;
    events.swap(mouseEvents_);
    bool edged[kMouseButtons] = {};
    for (auto& e : events) {
      // The index is in range because feedMouseButton() checks it before queuing.
      if (edged[e.button]) {
        mouseEvents_.push_back(e);
        continue;
      }
      ButtonState& m = mouse_[e.button];
      if (m.held == e.down) continue;
      m.held = e.down;
      (e.down ? m.pressed : m.released) = true;
      edged[e.button] = true;
    }
  }
  // Must compare before the next line makes the two equal.
  mouseMoved_ = pendingMousePos_ != mousePos_;
  mousePos_ = pendingMousePos_;

  // Touches: lifted fingers leave one frame after their Ended/Canceled frame.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Has to follow the removal above: resetting the phase first would hide which fingers had
  // lifted, and they would stay.
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0, 0);
  }
  if (!touchEvents_.empty()) {
    std::vector<TouchEvent> events;
    events.swap(touchEvents_);
    std::vector<int> edged;
    for (auto& e : events) applyTouch(e, edged, touchEvents_);
  }

  // A touch that begins takes precedence over the left slot of the mouse list. Without a new press
  // the old press position is kept.
  pointerPressed_ = false;
  for (auto& t : touches_)
    if (t.phase == TouchPhase::Began) {
      pointerPressed_ = true;
      pointerPressPos_ = t.position;
      break;
    }
  if (!pointerPressed_ && mouse_[0].pressed) {
    pointerPressed_ = true;
    pointerPressPos_ = mousePos_;
  }

  text_.clear();
  // Swapping with the emptied string delivers the text once and leaves the pending one empty.
  text_.swap(pendingText_);
  accel_ = pendingAccel_;
}

}  // namespace rw

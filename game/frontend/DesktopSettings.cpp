/*
 * Builds the settings panel once, on its first enable, and from then on only refreshes its texts.
 * Each changeable text is kept in rows_ with a function that reads its current value, so an action
 * changes the store or the bindings and then calls refresh, which rereads them all. The listening
 * string is the state of a rebinding: listenKey or listenPad sets it, onUpdate waits for a fitting
 * press, and empty means no wait. Escape is shared with the screens below through a static frame
 * number that takesEscape checks.
 */
#include "game/frontend/DesktopSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/math/MathUtil.h"
#include "engine/store/Prefs.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"

namespace {

// [SECTION] Layout, in the canvas's design units around the panel's centre.
constexpr int kSettingsRowsPerColumn = 13;
// The panel's title takes the top 130 units; the tabs sit under it, DONE and RESET at the foot.
constexpr float kRowPitch = 33, kRowHeight = 30, kTopRow = 140;
constexpr float kTabY = 196, kBottomY = -312;
const rw::Color kButton{0.18f, 0.3f, 0.42f, 1};

rw::SettingsStore& store() { return rw::prefs(); }

std::string onOff(bool on) { return on ? "ON" : "OFF"; }
std::string percent(float v) {
  // Rounded before the conversion, since a stored 0.7 may come out a hair under 70 and would
  // otherwise be cut to 69%.
  return fmt::format("{}%", rw::math::saturatingCast<int>(std::round(v * 100)));
}
// A missing key counts as full volume, and a stored value outside 0 to 1 is pulled back into
// range.
float volume(const char* key) { return std::clamp(store().getFloat(key, 1.f), 0.f, 1.f); }

// Stops at lo and hi rather than wrapping. Rounding to hundredths keeps repeated steps of 0.1 from
// gathering float error: 0.7 and a step up stores 0.8, not 0.8000001.
void stepFloat(const char* key, float def, float step, float lo, float hi, int dir) {
  const float v = std::clamp(store().getFloat(key, def) + step * dir, lo, hi);
  store().setFloat(key, std::round(v * 100) / 100);
  store().save();
}

void flip(const char* key, int def) {
  // Any stored value but 1 counts as off and becomes 1. With no stored value def decides, so the
  // first flip of vertical sync, whose default is 1, stores 0.
  store().setInt(key, store().getInt(key, def) == 1 ? 0 : 1);
  store().save();
}

// The desktop window reads these when "displayRequest" changes (see the desktop platform).
void requestDisplay() {
  // A counter rather than a flag, so every request changes the value and nobody has to reset it.
  store().setInt("displayRequest", store().getInt("displayRequest", 0) + 1);
  store().save();
}

}  // namespace

// [SECTION] Audio and display values

void DesktopSettings::applyAudio(rw::World& world) {
  auto& audio = world.system<rw::AudioSystem>();
  audio.setMasterVolume(volume(keys::volumeMaster));
  audio.setMixVolumes(volume(keys::volumeMusic), volume(keys::volumeEffects));
}

const std::vector<rw::Vec2>& DesktopSettings::resolutions() {
  // The order is the stepping order, and index 2 (1280 x 720) is where the Window size row goes
  // from a size not listed here; keep both in mind when adding entries.
  static const std::vector<rw::Vec2> list = {{1024, 576},  {1024, 768},  {1280, 720},
                                             {1366, 768},  {1600, 900},  {1920, 1080},
                                             {2560, 1080}, {2560, 1440}, {720, 1280}};
  return list;
}

// [SECTION] Building

rw::Text* DesktopSettings::makeText(rw::Object* parent, const std::string& name, rw::Rect r,
                                    const std::string& s, int size, rw::TextAnchor align) {
  return menu::addText(world(), parent, name, r, s, size, align);
}

rw::Object* DesktopSettings::makeButton(rw::Object* parent, const std::string& name, rw::Rect r,
                                        const std::string& label, std::function<void()> onClick,
                                        rw::Text** labelOut) {
  rw::Object* o = world().createObject(name, parent);
  o->layer = parent->layer;
  auto* rect = o->addComponent<rw::UiRect>();
  // The rectangle's x and y are used as the anchored position and its w and h as the size.
  rect->sizeDelta = rw::Vec2(r.w, r.h);
  rect->anchoredPosition = rw::Vec2(r.x, r.y);
  o->addComponent<rw::Image>()->color = kButton;
  o->addComponent<rw::Button>()->onClick.addListener(std::move(onClick));
  // Eight units narrower than the button, which leaves a margin of four on each side of the label.
  rw::Text* t =
      makeText(o, "Label", rw::Rect{0, 0, r.w - 8, r.h}, label, 18, rw::TextAnchor::MiddleCenter);
  if (labelOut) *labelOut = t;
  return o;
}

// Adds one setting: a label, a minus button, the value and a plus button. The value is a button
// too and steps forwards. On/off rows ignore the direction, so all three buttons flip them.
void DesktopSettings::addStepper(rw::Object* page, float y, const std::string& label,
                                 std::function<std::string()> read, std::function<void(int)> step) {
  const std::string id = std::to_string(steppers_++);  // objects Label0, Less0, Value0, More0...
  makeText(page, "Label" + id, rw::Rect{-200, y, 420, kRowHeight}, label, 20,
           rw::TextAnchor::MiddleLeft);
  makeButton(page, "Less" + id, rw::Rect{70, y, 64, kRowHeight}, "-", [this, step] {
    step(-1);
    refresh();
  });
  // makeButton fills this in before it returns, so the row below can keep the text for refresh.
  rw::Text* value = nullptr;
  makeButton(
      page, "Value" + id, rw::Rect{220, y, 220, kRowHeight}, "",
      [this, step] {
        step(1);
        refresh();
      },
      &value);
  makeButton(page, "More" + id, rw::Rect{370, y, 64, kRowHeight}, "+", [this, step] {
    step(1);
    refresh();
  });
  rows_.push_back({rw::Weak<rw::Text>(value), std::move(read)});
}

void DesktopSettings::build() {
  // Set once and not cleared, as a second build would add every button and row again.
  built_ = true;
  rw::Object* root = &object();
  makeButton(root, "ControlsTab", rw::Rect{-160, kTabY, 300, 48}, "KEYS & CONTROLLER",
             [this] { showPage(0); });
  makeButton(root, "ComfortTab", rw::Rect{160, kTabY, 300, 48}, "FLIGHT & DISPLAY",
             [this] { showPage(1); });
  makeButton(root, "DoneBtn", rw::Rect{420, kBottomY, 220, 48}, "DONE", [this] { close(); });
  for (int p = 0; p < 2; ++p) {
    rw::Object* page = world().createObject(p == 0 ? "Controls" : "Comfort", root);
    page->layer = root->layer;
    auto* r = page->addComponent<rw::UiRect>();
    // Anchored to the centre with no size, so the coordinates of the page's children count from
    // the panel's middle.
    r->anchorMin = rw::Vec2(0.5f);
    r->anchorMax = rw::Vec2(0.5f);
    r->sizeDelta = rw::Vec2(0);
    pages_[p] = rw::Weak<rw::Object>(page);
  }

  // Page 0: every action, its key and its controller buttons; a press on either listens.
  rw::Object* controls = pages_[0].get();
  // The default table gives the rows their order and labels; the bindings in force are looked up
  // by action name at each refresh, so a rebinding needs no rebuild.
  const auto& table = rw::KeyBindings::defaults();
  for (size_t i = 0; i < table.size(); ++i) {
    // Copied, as the listeners and readers below keep it long after the loop has ended.
    const std::string action = table[i].action;
    const int col = static_cast<int>(i) / kSettingsRowsPerColumn,
              row = static_cast<int>(i) % kSettingsRowsPerColumn;
    // Entry 20 lands in column 1, row 7: x0 is 15 and y is 140 - 7 * 33 = -91.
    const float x0 = col == 0 ? -615 : 15, y = kTopRow - row * kRowPitch;
    const std::string id = std::to_string(i);
    makeText(controls, "Action" + id, rw::Rect{x0 + 125, y, 250, kRowHeight}, table[i].label, 16,
             rw::TextAnchor::MiddleLeft);
    rw::Text* key = nullptr;
    rw::Text* pad = nullptr;
    makeButton(
        controls, "Key" + id, rw::Rect{x0 + 330, y, 150, kRowHeight}, "",
        [this, action] { listenKey(action); }, &key);
    makeButton(
        controls, "Pad" + id, rw::Rect{x0 + 500, y, 180, kRowHeight}, "",
        [this, action] { listenPad(action); }, &pad);
    auto find = [action]() -> rw::KeyBinding {
      for (const rw::KeyBinding& b : rw::input().bindings())
        if (b.action == action) return b;
      // An action absent from the current bindings gives an empty binding, hence no controller
      // buttons and a dash in that column.
      return {};
    };
    // The prompt shows only in the cell whose tag equals listening, so the key and pad cells of
    // one action stay distinct.
    rows_.push_back({rw::Weak<rw::Text>(key), [this, action, find] {
                       if (listening == "key:" + action) return std::string("press a key...");
                       return rw::KeyBindings::displayName(find().key);
                     }});
    rows_.push_back({rw::Weak<rw::Text>(pad), [this, action, find] {
                       if (listening == "pad:" + action) return std::string("press a button...");
                       std::string s;
                       for (const std::string& p : find().pads)
                         s += (s.empty() ? "" : " / ") + rw::KeyBindings::displayName(p);
                       return s.empty() ? std::string("-") : s;
                     }});
  }
  makeButton(controls, "ResetBtn", rw::Rect{-420, kBottomY, 260, 48}, "RESET TO DEFAULTS",
             [this] { resetBindings(); });
  makeText(controls, "Hint", rw::Rect{0, kBottomY, 480, 48},
           "Click a key or button, then press the new one (Esc cancels)", 15,
           rw::TextAnchor::MiddleCenter);

  // Page 1: flight and display.
  rw::Object* comfort = pages_[1].get();
  float y = kTopRow;
  // Hands out the row heights 140, 100, 60 and so on. The ten rows end at -220, which leaves room
  // above the foot at -312; each further row takes 40 more. It refers to a local, so use it only
  // during the build.
  auto next = [&y] {
    const float at = y;
    y -= 40;
    return at;
  };
  addStepper(
      comfort, next(), "Invert vertical aim",
      [] { return onOff(store().getInt(keys::invertAim, 0) == 1); },
      [](int) { flip(keys::invertAim, 0); });
  addStepper(
      comfort, next(), "Turn sensitivity",
      [] { return fmt::format("{:.2f}", store().getFloat(keys::lrsens, keys::kDefaultLrsens)); },
      [](int d) { stepFloat(keys::lrsens, keys::kDefaultLrsens, 0.1f, 0.5f, 2.f, d); });
  addStepper(
      comfort, next(), "Aim sensitivity",
      [] { return fmt::format("{:.0f}", store().getFloat(keys::udsens, keys::kDefaultUdsens)); },
      [](int d) { stepFloat(keys::udsens, keys::kDefaultUdsens, 1.f, 5.f, 25.f, d); });
  addStepper(
      comfort, next(), "Hover assist (flight school)",
      [] { return onOff(store().getInt(keys::hoverAssist, 0) == 1); },
      [](int) { flip(keys::hoverAssist, 0); });
  for (const auto& [key, label] : {std::pair{keys::volumeMaster, "Master volume"},
                                   std::pair{keys::volumeMusic, "Music volume"},
                                   std::pair{keys::volumeEffects, "Effects volume"}}) {
    // A plain pointer for the lambdas to hold, because C++17 does not let them capture a
    // structured binding.
    const char* k = key;
    addStepper(
        comfort, next(), label, [k] { return percent(volume(k)); },
        [this, k](int d) {
          // Stored first, as applyAudio reads the volumes back from the store; the change is then
          // heard at once.
          stepFloat(k, 1.f, 0.1f, 0.f, 1.f, d);
          applyAudio(world());
        });
  }
  addStepper(
      comfort, next(), "Window size",
      [] {
        return fmt::format("{} x {}", store().getInt("windowWidth", 1280),
                           store().getInt("windowHeight", 720));
      },
      [](int d) {
        const auto& list = resolutions();
        const rw::Vec2 now(store().getInt("windowWidth", 1280),
                           store().getInt("windowHeight", 720));
        // Stays -1 when the stored size is not in the list, for instance after a custom window
        // size.
        int at = -1;
        for (size_t i = 0; i < list.size(); ++i)
          if (list[i] == now) at = static_cast<int>(i);
        const int n = static_cast<int>(list.size());
        // Adding n keeps the remainder from going negative: from index 0 a step back gives (0 - 1
        // + 9) % 9 = 8, the last entry. An unlisted size goes to index 2 in either direction.
        at = at < 0 ? 2 : (at + d + n) % n;
        store().setInt("windowWidth", static_cast<int>(list[at].x));
        store().setInt("windowHeight", static_cast<int>(list[at].y));
        // Comes after both sizes are stored, so whoever sees the new request finds a matching
        // width and height.
        requestDisplay();
      });
  addStepper(
      comfort, next(), "Fullscreen",
      [] { return onOff(store().getInt("windowFullscreen", 0) == 1); },
      [](int) {
        flip("windowFullscreen", 0);
        requestDisplay();
      });
  addStepper(
      comfort, next(), "Vertical sync", [] { return onOff(store().getInt(keys::vsync, 1) == 1); },
      [](int) {
        flip(keys::vsync, 1);
        requestDisplay();
      });
  // Ends in refresh, which fills the empty value texts and hides the page not chosen.
  showPage(page);
}

// [SECTION] Per frame

void DesktopSettings::onEnable() {
  if (!built_) build();
  // A wait cut short by hiding the panel from outside must not take the first press after it is
  // shown again.
  listening.clear();
  refresh();
}

void DesktopSettings::onUpdate() {
  rw::Input& in = rw::input();
  if (listening.empty()) {
    if (in.keyPressed("escape")) {
      // Stamped because after close the panel no longer counts as enabled, and takesEscape must
      // still answer true for the rest of this frame.
      escapeFrame_ = world().time().frameCount();
      close();
    }
    return;
  }
  if (listenFrames_ > 0) {
    --listenFrames_;
    return;
  }
  // Both prefixes are four characters long, so the substr below yields the action name for either
  // kind.
  const bool pad = listening.rfind("pad:", 0) == 0;
  const std::string action = listening.substr(4);
  for (const std::string& raw : in.rawPressed()) {
    if (raw == "escape") {  // cancels: the binding stays as it was
      escapeFrame_ = world().time().frameCount();
      listening.clear();
      break;
    }
    // A wait for a key skips controller buttons and the reverse, as well as names the input does
    // not know; the wait then goes on.
    if (pad != rw::isPadButtonName(raw) || !rw::isKnownKeyName(raw)) continue;
    // Only an accepted binding ends the wait; after a refusal the next press of this frame is
    // tried. The reload makes the input use the new binding.
    if (pad ? rw::KeyBindings::bindPad(action, raw) : rw::KeyBindings::bindKey(action, raw)) {
      in.reloadBindings();
      listening.clear();
      break;
    }
  }
  if (listening.empty()) refresh();
}

bool DesktopSettings::takesEscape(rw::World& world) {
  if (escapeFrame_ == world.time().frameCount()) return true;
  for (DesktopSettings* d : world.findObjectsOfType<DesktopSettings>())
    if (d->enabled()) return true;
  return false;
}

void DesktopSettings::refresh() {
  // Reads the rows of both pages, hidden or not, so a page is up to date when it appears. Texts
  // that are gone are skipped.
  for (Row& r : rows_)
    if (rw::Text* t = r.value.get()) t->text = r.read();
  for (int p = 0; p < 2; ++p)
    if (rw::Object* o = pages_[p].get()) o->setActive(p == page);
}

// [SECTION] Actions

void DesktopSettings::showPage(int p) {
  // Out-of-range numbers go to the nearest page, so 5 shows page 1. Changing pages also drops a
  // waiting rebinding.
  page = std::clamp(p, 0, 1);
  listening.clear();
  refresh();
}

void DesktopSettings::listenKey(const std::string& action) {
  listening = "key:" + action;
  listenFrames_ = 1;
  refresh();
}

void DesktopSettings::listenPad(const std::string& action) {
  listening = "pad:" + action;
  listenFrames_ = 1;
  refresh();
}

void DesktopSettings::resetBindings() {
  rw::KeyBindings::reset();
  rw::input().reloadBindings();
  listening.clear();
  refresh();
}

void DesktopSettings::close() {
  // No refresh is needed here, since onEnable does one before the panel is seen again.
  listening.clear();
  object().setActive(false);
}

void DesktopSettings::describe(rw::TypeBuilder<DesktopSettings>& t) {
  using D = DesktopSettings;
  t.field("page", &D::page)
      .field("listening", &D::listening)
      .method("showPage", &D::showPage)
      .method("listenKey", &D::listenKey)
      .method("listenPad", &D::listenPad)
      .method("resetBindings", &D::resetBindings)
      .method("close", &D::close);
}

/*
 * Shows and hides a panel whose rows are rebuilt on each opening. The panel's own active flag is
 * the open state: toggle reads it, has fill replace the rows, then flips it. Keys reach toggle
 * through onUpdate, while other callers use it directly, and the frame number it leaves behind
 * keeps the two from acting on one press. Without a live panel nothing happens.
 */
#include "game/frontend/ControlsHelp.h"

#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "game/frontend/MenuWidgets.h"

namespace {
constexpr int kHelpRowsPerColumn = 13;
constexpr float kPitch = 36, kTop = 190;  // under the panel's title
}  // namespace

bool ControlsHelp::isOpen() const {
  const rw::Object* p = panel.get();
  return p && p->activeSelf();
}

void ControlsHelp::toggle() {
  rw::Object* p = panel.get();
  if (!p) return;
  const bool open = !p->activeSelf();
  if (open) fill();
  p->setActive(open);
  // Stamped on closing as well, so a close from elsewhere is not undone by a key in the same
  // frame.
  openedFrame_ = static_cast<int>(world().time().frameCount());
}

void ControlsHelp::onUpdate() {
  const rw::Input& in = rw::input();
  // One press, one change: the frame a button opened it, the same key does not close it again.
  if (openedFrame_ == static_cast<int>(world().time().frameCount())) return;
  if (in.keyPressed("f1") || (isOpen() && in.keyPressed("escape"))) toggle();
}

void ControlsHelp::fill() {
  rw::Object* p = panel.get();
  if (!p) return;
  // The last opening's rows go first, or the new texts would be drawn over them.
  if (rw::Object* old = rows_.get()) world().destroy(old);
  rw::Object* rows = world().createObject("Rows", p);
  rows->layer = p->layer;
  auto* r = rows->addComponent<rw::UiRect>();
  r->sizeDelta = rw::Vec2(0);
  rows_ = rw::Weak<rw::Object>(rows);
  const auto& table = rw::input().bindings();
  for (size_t i = 0; i < table.size(); ++i) {
    const rw::KeyBinding& b = table[i];
    // Fills downwards, then across: entry 15 gives column 1, row 2, so x0 is 30 and y is 190 - 2 *
    // 36 = 118.
    const int col = static_cast<int>(i) / kHelpRowsPerColumn,
              row = static_cast<int>(i) % kHelpRowsPerColumn;
    const float x0 = col == 0 ? -600 : 30, y = kTop - row * kPitch;
    std::string pads;
    for (const std::string& pad : b.pads)
      pads += (pads.empty() ? "" : " / ") + rw::KeyBindings::displayName(pad);
    const std::string id = std::to_string(i);
    menu::addText(world(), rows, "Action" + id, rw::Rect{x0 + 130, y, 260, 34}, b.label, 17,
                  rw::TextAnchor::MiddleLeft);
    menu::addText(world(), rows, "Key" + id, rw::Rect{x0 + 345, y, 150, 34},
                  rw::KeyBindings::displayName(b.key), 17, rw::TextAnchor::MiddleCenter);
    menu::addText(world(), rows, "Pad" + id, rw::Rect{x0 + 500, y, 160, 34},
                  pads.empty() ? "-" : pads, 17, rw::TextAnchor::MiddleCenter);
  }
}

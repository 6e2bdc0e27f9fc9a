/*
 * Recolours two strip buttons when the selection moves: the old index goes to `pre`, the new one
 * to `current`, and both are repainted.
 */
#include "game/frontend/ColorChanger.h"

#include "engine/core/Log.h"

void ColorChanger::onStart() { instance = this; }

void ColorChanger::changeBtnNumber(int num) {
  pre = current;
  current = num;
  rw::log::info("Previous= {} current= {}", pre, current);
  changeColor();
}

void ColorChanger::changeColor() {
  // The order matters: when the same button is chosen twice, pre equals current and the highlight
  // must be painted last.
  paint(pre, originalColor);
  paint(current, highlightedColor);
}

void ColorChanger::paint(int index, const std::vector<rw::Color>& colors) {
  if (index < 0 || index >= static_cast<int>(btnChanges.size()) || colors.size() < 5) return;
  const btnAttributes& b = btnChanges[index];
  if (rw::Image* i = b.heliBtn.get()) i->color = colors[0];
  if (rw::Image* i = b.heliOutline.get()) i->color = colors[1];
  if (rw::Image* i = b.heliLine.get()) i->color = colors[2];
  if (rw::Image* i = b.heliImage.get()) i->color = colors[3];
  if (rw::Text* t = b.heliName.get()) t->color = colors[4];
}

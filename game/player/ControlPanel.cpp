/*
 * Polls the configured keys each physics step and hands the held ones to the subscribers as codes.
 * Unsubscribing only blanks an entry, and raise removes blanks after its loop, so indexes stay
 * valid while listeners run.
 */
#include "game/player/ControlPanel.h"

#include <algorithm>

#include "engine/input/Input.h"

ControlPanel::KeyEvent::Token ControlPanel::KeyEvent::subscribe(Handler fn) {
  const Token t = next_++;
  entries_.push_back({t, std::move(fn)});
  return t;
}

void ControlPanel::KeyEvent::unsubscribe(Token token) {
  for (auto& e : entries_)
    if (e.token == token) e.fn = nullptr;  // swept after the current raise, if any
}

size_t ControlPanel::KeyEvent::listenerCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return e.fn != nullptr; }));
}

void ControlPanel::KeyEvent::raise(const std::vector<PressedKeyCode>& codes) {
  // Listeners added during the call wait for the next one.
  const size_t n = entries_.size();
  // The second bound matters when a listener calls raise again, since the inner sweep can shrink
  // the list.
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    if (!entries_[i].fn) continue;
    // Called through a copy, because the listener may blank its own entry or grow the vector while
    // it runs.
    Handler fn = entries_[i].fn;
    fn(codes);
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.fn == nullptr; }),
                 entries_.end());
}

void ControlPanel::onCreate() {
  // The order must match PressedKeyCode, because onFixedUpdate casts the index to the code.
  keyList_ = {SpeedUp, SpeedDown, Forward, Back, Left, Right, TurnLeft, TurnRight};
}

void ControlPanel::onFixedUpdate() {
  const rw::Input& in = world().system<rw::Input>();
  held_.clear();
  for (size_t i = 0; i < keyList_.size(); ++i)
    if (!keyList_[i].empty() && in.keyHeld(keyList_[i]))
      held_.push_back(static_cast<PressedKeyCode>(i));
  KeyPressed.raise(held_);

  // The volume doubles as the started mark, so holding the key does not restart the music every
  // step.
  if (!MusicOffOn.empty() && in.keyHeld(MusicOffOn))
    if (rw::AudioSource* music = MusicSound.get(); music && music->volume != 1) {
      music->volume = 1;
      music->play();
    }
}

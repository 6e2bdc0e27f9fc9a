#pragma once
// The parameters of an animation controller: named ints, floats, bools and triggers that game code
// sets and reads. Nothing is played; widgets and models that react to a state read these values.
// Content sets the starting values:
//   { "type": "Animator", "controller": "Hud/Radar",
//     "integers": [{"name": "State", "value": 0}], "bools": [{"name": "Open", "value": false}] }
// A parameter never set reads as 0 / false.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace rw {

struct AnimatorInt {
  RW_STRUCT(AnimatorInt)
  std::string name;
  int value = 0;
  static void describe(TypeBuilder<AnimatorInt>& t) {
    t.field("name", &AnimatorInt::name).field("value", &AnimatorInt::value);
  }
};

struct AnimatorFloat {
  RW_STRUCT(AnimatorFloat)
  std::string name;
  float value = 0;
  static void describe(TypeBuilder<AnimatorFloat>& t) {
    t.field("name", &AnimatorFloat::name).field("value", &AnimatorFloat::value);
  }
};

struct AnimatorBool {
  RW_STRUCT(AnimatorBool)
  std::string name;
  bool value = false;
  static void describe(TypeBuilder<AnimatorBool>& t) {
    t.field("name", &AnimatorBool::name).field("value", &AnimatorBool::value);
  }
};

class Animator : public Component {
  RW_COMPONENT(Animator)
 public:
  std::string controller;  // informational: which controller the values belong to
  std::vector<AnimatorInt> integers;
  std::vector<AnimatorFloat> floats;
  std::vector<AnimatorBool> bools;

  void setInteger(std::string_view name, int v);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setBool(std::string_view name, bool v);
  bool getBool(std::string_view name) const;
  // A trigger stays set until reset or consumed (by whatever plays on it).
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  bool getTrigger(std::string_view name) const;
  bool consumeTrigger(std::string_view name);  // true if it was set; clears it

  static void describe(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("integers", &Animator::integers)
        .field("floats", &Animator::floats)
        .field("bools", &Animator::bools)
        .method("SetTrigger", &Animator::setTrigger)
        .method("ResetTrigger", &Animator::resetTrigger);
  }

 private:
  std::vector<std::string> triggers_;  // set triggers; run-time only
};

}  // namespace rw

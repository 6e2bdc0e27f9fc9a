#pragma once
// Expressions of the automation contract: read (dump, watch) and write (set) values of the
// running game by name.
#include <nlohmann/json.hpp>

#include <string>

namespace rw {
class World;
class Component;
struct TypeInfo;
}  // namespace rw

namespace rw::runner {

class Expr {
 public:
  // Throws UsageError for a malformed expression or an unknown component type.
  explicit Expr(std::string text);
  const std::string& text() const { return text_; }
  bool isServices() const { return kind_ == Kind::Services; }

  // A `set` value: JSON, or plain text taken as a string. Throws UsageError for a number that
  // is not finite or beyond a float's range, which no field can hold.
  static nlohmann::json parseValue(const std::string& text);

  // Null when the object or component is not in the scene right now. Throws UsageError for a
  // field the component type does not have.
  nlohmann::json eval(World& world) const;
  // value: JSON, or plain text taken as a string. Throws UsageError when it cannot be set.
  void set(World& world, const std::string& value) const;

 private:
  enum class Kind { Field, Pref, Handoff, Ui, Tag, State, Services, Hash };
  // The component a field expression starts from, or null when it is not in the scene.
  rw::Component* target(World& world) const;
  // Throws UsageError naming this expression when no component type has that name.
  const TypeInfo& requireType(const std::string& name) const;
  Kind kind_;
  std::string text_, path_, component_, rest_;
};

// "--pref KEY=V" and "set pref:KEY V": int, float if it has a '.', string as s:TEXT.
void writePref(const std::string& key, const std::string& value);

// True when the whole text reads as a number that is not finite: "nan", "-inf", "1e999".
bool spellsNonFinite(const std::string& text);

// The `hash` expression: 16 hex digits over every active object's path, active flags and local
// transform and every described field of its components, in scene order. Float bits are hashed
// exactly, so equal runs (same content, seed, script and fps) give equal digests.
std::string worldHash(World& world);

}  // namespace rw::runner

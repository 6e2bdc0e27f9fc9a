#pragma once
// Small types shared by the widget layer and the overlay: rectangles, text anchors and the
// persistent event calls content wires to widgets.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Types.h"

namespace rw {

// An axis-aligned rectangle in pixels. Which corner (x, y) is depends on the API: widget layout
// uses the bottom-left (origin bottom-left, y up), the overlay the top-left (y down).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return Vec2(x + w * 0.5f, y + h * 0.5f); }
  bool operator==(const Rect&) const = default;
};

// Where text sits in its rectangle. Content may give the names.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
const std::vector<std::string>& textAnchorNames();

// One call a widget event makes, set in content:
//   { "target": "Managers/GameManager", "component": "GameManager", "method": "LoadLevel",
//     "int": 3 }
// The method is looked up by name in the reflection list of the target's component. Its own
// signature picks the argument: none, "int", "float", "string" or "bool". Value events (slider,
// toggle, text field) pass their new value instead when the method takes that type, unless
// "static": true keeps the stored argument. With "component" left empty, the first component of
// the target that describes the method is used. component "Object", method "SetActive" (bool)
// shows or hides the target object itself.
struct UiCall {
  RW_STRUCT(UiCall)
  Weak<Object> target;
  std::string component;
  std::string method;
  int intArg = 0;
  float floatArg = 0;
  std::string stringArg;
  bool boolArg = false;
  bool staticArg = false;

  static void describe(TypeBuilder<UiCall>& t) {
    t.field("target", &UiCall::target)
        .field("component", &UiCall::component)
        .field("method", &UiCall::method)
        .field("int", &UiCall::intArg)
        .field("float", &UiCall::floatArg)
        .field("string", &UiCall::stringArg)
        .field("bool", &UiCall::boolArg)
        .field("static", &UiCall::staticArg);
  }
};

// Makes one call. value (may be null) is the event's own value; valueKind its type.
// A target, component or method that cannot be found is logged and skipped.
void dispatchUiCall(const UiCall& call, const Json* value, MethodInfo::Arg valueKind);

template <class T>
constexpr MethodInfo::Arg uiArgKind() {
  if constexpr (std::is_same_v<T, bool>)
    return MethodInfo::Arg::Bool;
  else if constexpr (std::is_same_v<T, int>)
    return MethodInfo::Arg::Int;
  else if constexpr (std::is_same_v<T, float>)
    return MethodInfo::Arg::Float;
  else
    return MethodInfo::Arg::String;
}

// A widget event: the calls content lists (described, copied with the widget) followed by the
// listeners code adds (never copied: a copy of the widget starts without them). Args is empty
// (a click) or one of bool, float, std::string.
template <class... Args>
class UiEvent {
 public:
  std::vector<UiCall> calls;

  UiEvent() = default;
  UiEvent(const UiEvent& o) : calls(o.calls) {}
  UiEvent& operator=(const UiEvent& o) {
    calls = o.calls;
    return *this;
  }

  void addListener(std::function<void(Args...)> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Content calls first, in order, then listeners. A listener added during the call waits for
  // the next one.
  void invoke(const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      for (size_t i = 0; i < calls.size(); ++i) dispatchUiCall(calls[i], nullptr, {});
    } else {
      const Json value(args...);
      for (size_t i = 0; i < calls.size(); ++i)
        dispatchUiCall(calls[i], &value, uiArgKind<Args...>());
    }
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
      auto fn = listeners_[i];  // a listener may clear the list
      fn(args...);
    }
  }

 private:
  std::vector<std::function<void(Args...)>> listeners_;
};

// Content writes an event as the array of its calls.
template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
  static void read(const Json& v, UiEvent<Args...>& out, ReadContext& ctx) {
    FieldCodec<std::vector<UiCall>>::read(v, out.calls, ctx);
  }
  static Json write(const UiEvent<Args...>& v) {
    return FieldCodec<std::vector<UiCall>>::write(v.calls);
  }
  static void visitRefs(UiEvent<Args...>& v, RefVisitor& vis) {
    FieldCodec<std::vector<UiCall>>::visitRefs(v.calls, vis);
  }
};

}  // namespace rw

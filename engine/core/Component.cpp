#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace rw {

const Time& Component::time() const { return object_->world().time(); }

void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  object_->world().componentEnabledChanged(*this);
}

TimerId Component::invoke(std::string_view method, float delay) {
  return invokeRepeating(method, delay, 0);
}

TimerId Component::invokeRepeating(std::string_view method, float delay, float repeat) {
  const MethodInfo* m = type_->method(method);
  if (!m || m->arg != MethodInfo::Arg::None) {
    log::warn("{} has no method {}() to call by name", type_->name, method);
    return 0;
  }
  auto fn = m->call;
  return world().schedule(
      this, delay, repeat, [this, fn] { fn(this, Json()); }, std::string(method));
}

void Component::cancelInvoke(std::string_view method) { world().cancelTimers(this, method); }
void Component::cancelInvoke() { world().cancelTimers(this, {}); }
bool Component::isInvoking(std::string_view method) const { return world().hasTimer(this, method); }

TimerId Component::after(float delay, std::function<void()> fn) {
  return world().schedule(this, delay, 0, std::move(fn));
}
void Component::cancel(TimerId id) { world().cancelTimer(id); }

SequenceId Component::startSequence(Sequence s) {
  return world().startSequence(this, std::move(s));
}
void Component::stopSequence(SequenceId id) { world().stopSequence(id); }
void Component::stopAllSequences() { world().stopSequences(this); }

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("timed sequence stopped by an exception: {}", e.what());
  } catch (...) {
    log::error("timed sequence stopped by an exception");
  }
}

}  // namespace rw

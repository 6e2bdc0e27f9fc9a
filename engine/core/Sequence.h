#pragma once
// Timed sequences as C++20 coroutines, run by the World on the main loop:
//
//   rw::Sequence Blink() {
//     for (;;) { light->setActive(!light->activeSelf()); co_await rw::seconds(0.5f); }
//   }
//   startSequence(Blink());
//
// Waits: seconds(s) in game time (frozen at time scale 0), realSeconds(s) in unscaled time,
// nextFrame() (resumes in the next frame that advances game time), endOfFrame() (after this
// frame's late steps), until(pred) (checked once a frame), and co_await of another Sequence,
// which runs it to its end first. A sequence ends with its component or when its object is
// deactivated; its frame is destroyed then, so locals are cleaned up.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace rw {

enum class WaitKind { None, GameSeconds, RealSeconds, Frames, EndOfFrame, Until };

struct SequenceState {
  WaitKind kind = WaitKind::None;
  double until = 0;  // for the timed waits: absolute time on the matching clock
  // While a sequence runs on from a met game-time wait: that wait's deadline. The next wait
  // counts from it, so a chain of waits keeps its pace instead of rounding each up to a frame.
  double carry = -1;
  int64_t frame = 0;
  std::function<bool()> predicate;
  std::coroutine_handle<> resumePoint;  // the innermost suspended coroutine
  // Clocks of the world that runs this sequence, read by the waits when they suspend.
  const double* gameTime = nullptr;
  const double* realTime = nullptr;
  const int64_t* frameCounter = nullptr;
};

class Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    SequenceState ownState;  // used when this is the outermost sequence
    std::coroutine_handle<> continuation;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  Handle release() { return std::exchange(h_, {}); }

  // co_await on a sequence runs it as a child with the parent's wait state.
  bool await_ready() const noexcept { return done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().state = parent.promise().state;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double amount = 0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept {
    SequenceState& s = *h.promise().state;
    s.kind = kind;
    s.resumePoint = h;
    switch (kind) {
      case WaitKind::GameSeconds:
        s.until = (s.carry >= 0 ? s.carry : *s.gameTime) + amount;
        break;
      case WaitKind::RealSeconds:
        s.until = *s.realTime + amount;
        break;
      case WaitKind::Frames:
        s.frame = *s.frameCounter;
        break;
      case WaitKind::Until:
        s.predicate = std::move(predicate);
        break;
      default:
        break;
    }
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter seconds(float s) { return {WaitKind::GameSeconds, s, {}}; }
inline detail::WaitAwaiter realSeconds(float s) { return {WaitKind::RealSeconds, s, {}}; }
inline detail::WaitAwaiter nextFrame() { return {WaitKind::Frames, 0, {}}; }
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
inline detail::WaitAwaiter until(std::function<bool()> pred) {
  return {WaitKind::Until, 0, std::move(pred)};
}

}  // namespace rw

// Routines: C++20 coroutines resumed by the engine on the main thread between
// Update and LateUpdate. A routine belongs to a host behaviour and ends when
// the host's object is destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace bh {

class AsyncOperation;

// What a suspended routine is waiting for; the engine polls it each frame.
struct RoutineWait {
  enum class Kind { None, Seconds, NextFrame, Predicate } kind = Kind::None;
  double until = 0;             // Seconds: game time at which to resume
  long frame = 0;               // NextFrame: first frame in which it may resume
  std::function<bool()> ready;  // Predicate
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept { *h.promise().done = true; }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Awaiting a routine from another one runs the child at once under the
  // same host; the parent resumes once the child has finished.
  bool await_ready() noexcept { return !h_; }
  bool await_suspend(Handle parent);
  void await_resume() noexcept {}

 private:
  Handle h_;
};

// co_await Seconds{3}: resume after that much game time.
struct Seconds {
  double value;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await NextFrame{}: resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resume in the first frame in which pred() holds:
//   WaitUntil ready{[...] { return ...; }};
//   co_await ready;
// Only a named WaitUntil can be awaited: g++ 12 destroys temporaries with a
// destructor inside a co_await expression twice, and a predicate that
// captures a shared pointer or a string would be freed twice.
class WaitUntil {
 public:
  template <class F>
  explicit WaitUntil(F pred) : pred_(std::move(pred)) {}
  struct Awaiter {
    WaitUntil* self;
    bool await_ready() const { return self->pred_(); }
    void await_suspend(Routine::Handle h) const {
      h.promise().wait.kind = RoutineWait::Kind::Predicate;
      h.promise().wait.ready = self->pred_;
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() & { return Awaiter{this}; }
  Awaiter operator co_await() && = delete;

 private:
  std::function<bool()> pred_;
};

// A background operation with a finished flag (scene loads, web requests).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone = false;
  float progress = 0.0f;
};

// co_await op: resume once the operation reports done.
struct AsyncAwaiter {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept { return !op || op->isDone; }
  void await_suspend(Routine::Handle h) const {
    auto o = op;
    h.promise().wait.kind = RoutineWait::Kind::Predicate;
    h.promise().wait.ready = [o] { return o->isDone; };
  }
  void await_resume() const noexcept {}
};
inline AsyncAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) { return AsyncAwaiter{std::move(op)}; }

}  // namespace bh

#pragma once
// Signal<Args...>: synchronous events. Handlers run in connection order. connect() returns a
// Connection that a subscriber keeps as a member: when the subscriber dies, so does its
// subscription, and a dead subscriber is never called. Emitting stays safe when a handler
// disconnects itself or others, connects new handlers (they first hear the next emit), or
// destroys the signal's owner.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
struct SlotBase {
  bool connected = true;
  virtual ~SlotBase() = default;
};
struct SignalStateBase {
  int emitting = 0;
  bool dirty = false;
  virtual ~SignalStateBase() = default;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SignalStateBase> state, std::weak_ptr<detail::SlotBase> slot)
      : state_(std::move(state)), slot_(std::move(slot)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept = default;
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      state_ = std::move(o.state_);
      slot_ = std::move(o.slot_);
    }
    return *this;
  }
  ~Connection() { disconnect(); }

  void disconnect() {
    if (auto slot = slot_.lock()) {
      slot->connected = false;
      if (auto state = state_.lock()) state->dirty = true;
    }
    slot_.reset();
    state_.reset();
  }
  bool connected() const {
    auto slot = slot_.lock();
    return slot && slot->connected && !state_.expired();
  }
  // Lets the subscription live as long as the signal: for handlers that need no owner.
  void release() {
    slot_.reset();
    state_.reset();
  }

 private:
  std::weak_ptr<detail::SignalStateBase> state_;
  std::weak_ptr<detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() : state_(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Connection connect(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(handler);
    state_->slots.push_back(slot);
    return Connection(state_, slot);
  }

  void emit(Args... args) {
    // Holding the state keeps the slot list alive even if a handler destroys this signal.
    std::shared_ptr<State> state = state_;
    const std::size_t count = state->slots.size();  // handlers connected during emit wait
    ++state->emitting;
    for (std::size_t i = 0; i < count && i < state->slots.size(); ++i) {
      Slot* slot = state->slots[i].get();
      if (slot->connected) slot->fn(args...);
    }
    --state->emitting;
    if (state->emitting == 0 && state->dirty) state->compact();
  }

  std::size_t handler_count() const {
    std::size_t n = 0;
    for (auto& s : state_->slots) n += s->connected ? 1 : 0;
    return n;
  }

 private:
  struct Slot : detail::SlotBase {
    Handler fn;
  };
  struct State : detail::SignalStateBase {
    std::vector<std::shared_ptr<Slot>> slots;
    void compact() {
      std::erase_if(slots, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
      dirty = false;
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace eng

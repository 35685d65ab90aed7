/*
 * Checks that a handler runs on emit only while the connection returned by connect is alive. The
 * tests end connections by scope exit, reset, disconnect and overwriting, partly from inside a
 * running emit. Handlers record their runs in locals captured by reference, which are declared
 * before the connections.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"

namespace {

struct Listener {
  eng::Connection conn;
};

TEST(Signal, HandlersRunSynchronouslyInConnectionOrder) {
  eng::Signal<std::string, int> sig;
  std::vector<std::string> log;
  // The connection must be kept in a variable: a discarded one would unsubscribe before the emit.
  auto c1 = sig.connect([&](std::string s, int n) { log.push_back("1" + s + std::to_string(n)); });
  auto c2 = sig.connect([&](std::string s, int n) { log.push_back("2" + s + std::to_string(n)); });
  sig.emit("x", 7);
  EXPECT_EQ(log, (std::vector<std::string>{"1x7", "2x7"}));
}

TEST(Signal, ADeadSubscriberIsNeverCalled) {
  eng::Signal<> sig;
  int calls = 0;
  {
    Listener door;
    // The connection dies with door at the closing brace, so only the emit inside the block
    // counts.
    door.conn = sig.connect([&] { ++calls; });
    sig.emit();
  }
  sig.emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sig.handler_count(), 0u);
}

TEST(Signal, EmitIsSafeWhenHandlersDisconnectOrConnect) {
  eng::Signal<> sig;
  std::vector<int> log;
  std::optional<eng::Connection> second;
  eng::Connection late;
  auto first = sig.connect([&] {
    log.push_back(1);
    second.reset();  // the next handler dies during this emit: it must not run
    late = sig.connect([&] { log.push_back(3); });
  });
  second = sig.connect([&] { log.push_back(2); });
  sig.emit();
  EXPECT_EQ(log, (std::vector<int>{1}));  // a handler connected during emit waits for the next
  log.clear();
  // Otherwise this handler would log 1 again and replace late with a fresh connection.
  first.disconnect();
  sig.emit();
  EXPECT_EQ(log, (std::vector<int>{3}));
}

TEST(Signal, AHandlerMayDestroyTheSignalsOwner) {
  auto owner = std::make_unique<eng::Signal<>>();
  int after = 0;
  auto c1 = owner->connect([&] { owner.reset(); });
  auto c2 = owner->connect([&] { ++after; });
  owner->emit();
  EXPECT_EQ(owner, nullptr);
  EXPECT_FALSE(c1.connected());
  c2.disconnect();  // outliving the signal is harmless
}

TEST(Signal, MovedConnectionKeepsTheSubscription) {
  eng::Signal<> sig;
  int calls = 0;
  eng::Connection a = sig.connect([&] { ++calls; });
  eng::Connection b = std::move(a);
  sig.emit();
  EXPECT_EQ(calls, 1);
  // Overwriting b drops the subscription it took over from a, so calls stays 1.
  b = eng::Connection();
  sig.emit();
  EXPECT_EQ(calls, 1);
}

}  // namespace

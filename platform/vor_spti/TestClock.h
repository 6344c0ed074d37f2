#pragma once
// The module's only notion of time for injected delays: it moves when a test moves it, so that
// a delayed command never makes a test wait in real time.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vor_spti {

class TestClock {
 public:
  static TestClock& instance();

  uint64_t nowMs();
  void setMs(uint64_t ms);
  void advanceMs(uint64_t ms);
  // Blocks until the clock reaches deadlineMs or wake() is called; true when it was reached.
  bool waitUntil(uint64_t deadlineMs);
  // Releases every waiter (used at unload so no worker is left blocked).
  void wake();

 private:
  std::mutex mutex_;
  std::condition_variable moved_;
  uint64_t now_ = 0;
  uint64_t wakeGeneration_ = 0;
};

}  // namespace vor_spti

#include "platform/vor_spti/TestClock.h"

namespace vor_spti {

TestClock& TestClock::instance() {
  static TestClock clock;
  return clock;
}

uint64_t TestClock::nowMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void TestClock::setMs(uint64_t ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = ms;
  }
  moved_.notify_all();
}

void TestClock::advanceMs(uint64_t ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += ms;
  }
  moved_.notify_all();
}

bool TestClock::waitUntil(uint64_t deadlineMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t generation = wakeGeneration_;
  moved_.wait(lock, [&] { return now_ >= deadlineMs || wakeGeneration_ != generation; });
  return now_ >= deadlineMs;
}

void TestClock::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakeGeneration_;
  }
  moved_.notify_all();
}

}  // namespace vor_spti

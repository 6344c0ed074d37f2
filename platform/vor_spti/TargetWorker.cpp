#include "platform/vor_spti/TargetWorker.h"

#include <chrono>

#include "platform/vor_spti/SrbCompletion.h"
#include "platform/vor_spti/TestClock.h"
#include "platform/vor_spti/VirtualDrive.h"
#include "platform/vor_spti/Win32.h"

namespace vor_spti {

bool TargetWorker::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !running_ || held_ > 0; });
  return !running_;
}

bool TargetWorker::post(Job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (job.dueMs) {
    ++held_;
    idle_.notify_all();
  }
  queue_.push_back(std::move(job));
  if (running_) return true;
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&TargetWorker::threadMain), &self);
  HANDLE thread = CreateThread(nullptr, 0, &TargetWorker::threadMain, this, 0, nullptr);
  if (!thread) {
    if (self) FreeLibrary(self);
    if (queue_.back().dueMs) --held_;
    queue_.pop_back();
    return false;
  }
  CloseHandle(thread);
  running_ = true;
  return true;
}

bool TargetWorker::cancel(const SrbExecScsiCmd* srb) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->srb != srb) continue;
    if (it->dueMs) --held_;
    queue_.erase(it);
    return true;
  }
  return false;
}

void TargetWorker::drain() {
  // A job held back for the test clock must not keep the caller waiting forever: wake it
  // until the queue is done.
  std::unique_lock<std::mutex> lock(mutex_);
  while (running_) {
    lock.unlock();
    TestClock::instance().wake();
    lock.lock();
    idle_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !running_; });
  }
}

unsigned long __stdcall TargetWorker::threadMain(void* self) {
  static_cast<TargetWorker*>(self)->run();
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&TargetWorker::threadMain), &module))
    FreeLibraryAndExitThread(module, 0);
  return 0;
}

void TargetWorker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    if (job.dueMs) TestClock::instance().waitUntil(job.dueMs);
    SrbCompletion::complete(job.srb, drive_.execute(job.request, job.plan));
    lock.lock();
    if (job.dueMs) --held_;
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace vor_spti

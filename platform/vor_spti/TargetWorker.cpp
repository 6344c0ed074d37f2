#include "platform/vor_spti/TargetWorker.h"

#include <chrono>
#include <vector>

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
  std::unique_lock<std::mutex> lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->srb != srb) continue;
    if (it->dueMs) --held_;
    queue_.erase(it);
    return true;
  }
  if (srb && srb == waiting_) endWaiting(lock);
  return false;
}

void TargetWorker::cancelAll() {
  std::vector<SrbExecScsiCmd*> dropped;
  std::unique_lock<std::mutex> lock(mutex_);
  for (Job& job : queue_) {
    if (job.dueMs) --held_;
    dropped.push_back(job.srb);
  }
  queue_.clear();
  if (waiting_) endWaiting(lock);
  lock.unlock();
  for (SrbExecScsiCmd* srb : dropped) {
    srb->header.SRB_Hdr_Rsvd = 0;
    SrbCompletion::finish(srb, aspi_status::Aborted);
  }
}

void TargetWorker::endWaiting(std::unique_lock<std::mutex>& lock) {
  // Returns once the job has ended, so that the caller of SC_ABORT_SRB or SC_RESET_DEV finds
  // its status final. The clock's wake is repeated: one sent before the worker began to wait
  // would be lost.
  const SrbExecScsiCmd* srb = waiting_;
  waitingCancelled_ = true;
  while (waiting_ == srb) {
    lock.unlock();
    TestClock::instance().wake();
    lock.lock();
    idle_.wait_for(lock, std::chrono::milliseconds(1), [&] { return waiting_ != srb; });
  }
}

void TargetWorker::drain() {
  // A job held back for the test clock must not keep the caller waiting forever: wake it
  // until the queue is done.
  std::unique_lock<std::mutex> lock(mutex_);
  draining_ = true;
  while (running_) {
    lock.unlock();
    TestClock::instance().wake();
    lock.lock();
    idle_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !running_; });
  }
  draining_ = false;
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
    bool cancelled = false;
    if (job.dueMs) {
      waiting_ = job.srb;
      waitingCancelled_ = false;
      // A wake meant for another target, or for no one in particular, is waited through; an
      // abort or reset of this job, or the module's unload, ends the wait.
      while (!waitingCancelled_ && !draining_) {
        lock.unlock();
        const bool reached = TestClock::instance().waitUntil(job.dueMs);
        lock.lock();
        if (reached) break;
      }
      cancelled = waitingCancelled_;
    }
    lock.unlock();
    if (cancelled) {
      job.srb->header.SRB_Hdr_Rsvd = 0;
      SrbCompletion::finish(job.srb, aspi_status::Aborted);
    } else {
      SrbCompletion::complete(job.srb, drive_.execute(job.request, job.plan));
    }
    lock.lock();
    waiting_ = nullptr;
    idle_.notify_all();
    if (job.dueMs) --held_;
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace vor_spti

#pragma once
// Runs one target's queued requests in order on a thread of its own, so that requests
// without event notification complete after SendASPI32Command has returned. The thread lives
// only while there is work and holds a reference on the module meanwhile, so the module is
// never freed under it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/vor_spti/AspiLayouts.h"
#include "platform/vor_spti/FaultInjector.h"
#include "platform/vor_spti/ScsiRequest.h"

namespace vor_spti {

class VirtualDrive;

class TargetWorker {
 public:
  struct Job {
    SrbExecScsiCmd* srb = nullptr;
    ScsiRequest request;
    std::optional<FaultPlan> plan;
    uint64_t dueMs = 0;  // test clock time before which the job may not complete
  };

  explicit TargetWorker(VirtualDrive& drive) : drive_(drive) {}
  ~TargetWorker() { drain(); }
  TargetWorker(const TargetWorker&) = delete;
  TargetWorker& operator=(const TargetWorker&) = delete;

  // Waits until the queue is done, unless a job held back for the test clock is in it (that one
  // would end only when the caller moves the clock). True when the worker is idle.
  bool waitUntilIdle();
  // False when no thread could be started (the job is then not queued).
  bool post(Job job);
  // Removes a job that has not started: true, and the caller completes its block. The
  // running job, while it waits for the test clock, is ended here as aborted (false).
  bool cancel(const SrbExecScsiCmd* srb);
  // Ends every queued job and the held one as aborted, as a device reset does.
  void cancelAll();
  // Waits until every queued job has completed.
  void drain();

 private:
  static unsigned long __stdcall threadMain(void* self);
  // Ends the running job's wait for the test clock and waits until it has completed.
  void endWaiting(std::unique_lock<std::mutex>& lock);
  void run();

  VirtualDrive& drive_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  bool running_ = false;
  int held_ = 0;  // jobs waiting for the test clock, queued or running
  const SrbExecScsiCmd* waiting_ = nullptr;  // the running job while it waits for the clock
  bool waitingCancelled_ = false;
  bool draining_ = false;
};

}  // namespace vor_spti

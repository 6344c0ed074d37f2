#pragma once
#include "tavu/CObject.h"
#include "tavu/IWorkerManager.h"
#include "tavu/TFrailArray.h"

#include <cstdint>

namespace tavu {

// The worker list with its period. No lock and no timer: the system object serialises the
// calls and drives the passes. Both lists are read by index and count on every access, so a
// worker may remove workers while a pass runs.
class CWorkerManager : public CObject, public virtual IWorkerManager {
public:
    CWorkerManager() = default;
    // Detaches from every worker; the managers this one was added to are not told.
    ~CWorkerManager() override;

    // IWorker
    void work() override;
    std::int32_t getPeriod() override { return period_; }
    void attach(IWorkerManager* manager) override;
    bool detach(IWorkerManager* manager) override;

    // IWorkerManager
    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void workerChanged(IWorker* worker) override;

    // Recomputes the period and tells the managers this one is attached to.
    virtual void updatePeriod();

protected:
    void addWorker(IWorker* worker, bool owned);
    TFrailArray<IWorker>& workers() { return workers_; }

private:
    TFrailArray<IWorker> workers_;
    // 0 without a worker period; never below 1 otherwise.
    std::int32_t period_ = 0;
    TFrailArray<IWorkerManager> managers_;
};

} // namespace tavu

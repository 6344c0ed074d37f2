#include "tavu/CWorkerManager.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/valueUtils.h"

namespace tavu {

CWorkerManager::~CWorkerManager()
{
    IWorkerManager* self = this;
    for (std::int32_t i = workers_.getCount(); i-- > 0;) {
        if (i >= workers_.getCount()) continue;
        P<IWorker> worker = workers_.get(i);
        if (worker) worker->detach(self);
    }
    period_ = 0;
}

void CWorkerManager::work()
{
    // Counting down from the count at the start: a worker that removes itself or others
    // leaves indexes past the end, which are skipped, never read.
    for (std::int32_t i = workers_.getCount(); i-- > 0;) {
        if (i >= workers_.getCount()) continue;
        P<IWorker> worker = workers_.get(i);
        if (worker) worker->work();
    }
}

void CWorkerManager::attach(IWorkerManager* manager)
{
    managers_.append(manager, false);
}

bool CWorkerManager::detach(IWorkerManager* manager)
{
    return managers_.remove(manager);
}

void CWorkerManager::addWorker(IWorker* worker)
{
    addWorker(worker, false);
}

void CWorkerManager::addOwnedWorker(IWorker* worker)
{
    addWorker(worker, true);
}

void CWorkerManager::addWorker(IWorker* worker, bool owned)
{
    if (!worker) throw CInvalidArgError(String("worker is null"), String("addWorker"), this);
    workers_.append(worker, owned);
    updatePeriod();
    worker->attach(this);
}

void CWorkerManager::removeWorker(IWorker* worker)
{
    // A reference for the time of the call: the owned entry may hold the last one.
    if (!worker) throw CInvalidArgError(String("worker is null"), String("removeWorker"), this);
    P<IWorker> keep = worker;
    worker->detach(this);
    workers_.remove(worker);
    updatePeriod();
}

void CWorkerManager::workerChanged(IWorker*)
{
    updatePeriod();
}

void CWorkerManager::updatePeriod()
{
    period_ = 0;
    std::int32_t count = workers_.getCount();
    for (std::int32_t i = 0; i < count && i < workers_.getCount(); ++i) {
        P<IWorker> worker = workers_.get(i);
        std::int32_t period = worker ? worker->getPeriod() : 0;
        if (period == 0) continue;
        period_ = period_ == 0 ? period : greatestCommonDivisor(period_, period);
        // Nothing divides further than 1: the rest of the workers need not be asked.
        if (period_ < 2) {
            period_ = 1;
            break;
        }
    }
    IWorker* self = this;
    for (std::int32_t i = managers_.getCount(); i-- > 0;) {
        if (i >= managers_.getCount()) continue;
        P<IWorkerManager> manager = managers_.get(i);
        if (manager) manager->workerChanged(self);
    }
}

} // namespace tavu

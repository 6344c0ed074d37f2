#pragma once
#include "tavu/IWorker.h"

namespace tavu {

// A set of workers that is itself a worker: running it runs them all, and its period is the
// largest interval that divides every non-zero worker period.
class IWorkerManager : public virtual IWorker {
public:
    // Takes no reference: the worker must be removed before it dies.
    virtual void addWorker(IWorker* worker) = 0;              // slot 0
    // Holds a reference until the worker is removed or the manager is destroyed.
    virtual void addOwnedWorker(IWorker* worker) = 0;         // slot 1
    // Detaches and drops the first entry of the worker; recomputes the period.
    virtual void removeWorker(IWorker* worker) = 0;           // slot 2
    // A worker of this manager changed its period.
    virtual void workerChanged(IWorker* worker) = 0;          // slot 3
};

} // namespace tavu

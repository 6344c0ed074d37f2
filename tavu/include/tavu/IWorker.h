#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

class IWorkerManager;

// A periodic job. It runs on the thread of the system object's hidden window, once per tick
// of the window timer, whatever its own period.
class IWorker : public virtual IBase {
public:
    virtual void work() = 0;                                  // slot 0
    // The wanted interval between passes in milliseconds; 0 means no wish.
    virtual std::int32_t getPeriod() = 0;                     // slot 1
    // Told by a manager right after it added this worker; the manager is not owned.
    virtual void attach(IWorkerManager* manager) = 0;         // slot 2
    // Told by a manager that drops this worker or is destroyed; true when it was attached.
    virtual bool detach(IWorkerManager* manager) = 0;         // slot 3
};

} // namespace tavu

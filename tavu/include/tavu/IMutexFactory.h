#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

namespace tavu {

class IMutex;
class String;

class IMutexFactory : public virtual IBase {
public:
    // A new process-local, re-entrant mutex whose tryLock never waits.
    virtual P<IMutex> createMutex() = 0;                        // slot 0
    // A mutex of the operating system shared by every process that names it the same.
    virtual P<IMutex> createGlobalMutex(const String& name) = 0; // slot 1
};

} // namespace tavu

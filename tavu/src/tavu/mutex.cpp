#include "tavu/mutex.h"

namespace tavu {

P<IMutexFactory>& getMutexFactory()
{
    static P<IMutexFactory> factory = [] {
        P<IMutexFactory> made;
        createMutexFactory(made);
        return made;
    }();
    return factory;
}

P<IMutex> createMutex()
{
    return getMutexFactory()->createMutex();
}

P<IMutex>& getGlobalMutex()
{
    // The factory is made first, so it outlives this lock at process end.
    static P<IMutex> lock = createMutex();
    return lock;
}

} // namespace tavu

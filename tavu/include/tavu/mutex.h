#pragma once
// The process-wide locks. They live outside the global object registry because the
// registry itself is built under them.
#include "tavu/IMutex.h"
#include "tavu/IMutexFactory.h"
#include "tavu/P.h"

namespace tavu {

// Hands the first reference of a new platform mutex factory to `out`.
void createMutexFactory(P<IMutexFactory>& out);

// The process-wide mutex factory, made on first use. The returned pointer is the holder's
// own: copy it to keep a reference.
P<IMutexFactory>& getMutexFactory();

// A new mutex from the process-wide factory.
P<IMutex> createMutex();

// The one process-wide lock, made on first use; the registry is built and threads are made
// under it. The returned pointer is the holder's own.
P<IMutex>& getGlobalMutex();

} // namespace tavu

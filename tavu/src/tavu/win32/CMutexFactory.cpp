#include "tavu/win32/CMutexFactory.h"

#include "tavu/mutex.h"
#include "tavu/win32/CGlobalMutexImpl.h"
#include "tavu/win32/CMutexImpl.h"

namespace tavu {

void createMutexFactory(P<IMutexFactory>& out)
{
    out = P<IMutexFactory>::adopt(new win32::CMutexFactory);
}

} // namespace tavu

namespace tavu::win32 {

P<IMutex> CMutexFactory::createMutex()
{
    return P<IMutex>::adopt(new CMutexImpl);
}

P<IMutex> CMutexFactory::createGlobalMutex(const String& name)
{
    return P<IMutex>::adopt(new CGlobalMutexImpl(name));
}

} // namespace tavu::win32

#include "tavu/win32/CSimpleThreadLocalStorageFactory.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/win32/CSimpleThreadLocalStorage.h"

namespace tavu {

void createSimpleThreadLocalStorageFactory(P<ISimpleThreadLocalStorageFactory>& out)
{
    out = P<ISimpleThreadLocalStorageFactory>::adopt(new win32::CSimpleThreadLocalStorageFactory);
}

P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory()
{
    static const char key = 0;
    return CGlobalObjFactory::access<ISimpleThreadLocalStorageFactory>(&key, createSimpleThreadLocalStorageFactory);
}

} // namespace tavu

namespace tavu::win32 {

P<ISimpleThreadLocalStorage> CSimpleThreadLocalStorageFactory::create()
{
    return P<ISimpleThreadLocalStorage>::adopt(new CSimpleThreadLocalStorage);
}

} // namespace tavu::win32

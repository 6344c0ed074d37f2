#include "tavu/win32/CSignalFactory.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/win32/CSignalImpl.h"

namespace tavu {

void createSignalFactory(P<ISignalFactory>& out)
{
    out = P<ISignalFactory>::adopt(new win32::CSignalFactory);
}

P<ISignalFactory>& getSignalFactory()
{
    static const char key = 0;
    return CGlobalObjFactory::access<ISignalFactory>(&key, createSignalFactory);
}

} // namespace tavu

namespace tavu::win32 {

P<ISignal> CSignalFactory::createSignal()
{
    return P<ISignal>::adopt(new CSignalImpl);
}

} // namespace tavu::win32

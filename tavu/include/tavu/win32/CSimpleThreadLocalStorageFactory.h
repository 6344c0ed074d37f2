#pragma once
#include "tavu/CObject.h"
#include "tavu/ISimpleThreadLocalStorageFactory.h"

namespace tavu::win32 {

class CSimpleThreadLocalStorageFactory : public CObject, public virtual ISimpleThreadLocalStorageFactory {
public:
    P<ISimpleThreadLocalStorage> create() override;
};

} // namespace tavu::win32
